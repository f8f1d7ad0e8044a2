#include "UOZForm_f.h"

#include <QCloseEvent>

#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"

namespace zelt {

TUOZForm::TUOZForm(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QStringLiteral("Карты УОЗ"));
  resize(800, 560);
  restoreWindowPosition(m_app.settings(), "UOZForm", *this);
  m_app.link().addObserver(this);
}

TUOZForm::~TUOZForm() { m_app.link().removeObserver(this); }

void TUOZForm::setHiddenTopPoints(int) {}
void TUOZForm::showLiveMarker(const TelemetryRecord&) {}
void TUOZForm::refreshCurves() {}
void TUOZForm::LoadParamsFromBlockAExecute() { m_app.link().ReadParams(); }
void TUOZForm::SaveParamsToBlockAExecute() { m_app.link().WriteParams(); }
void TUOZForm::saveState() { saveWindowPosition(m_app.settings(), "UOZForm", *this); }
void TUOZForm::onConnectedStateEntered() {}
void TUOZForm::onLinkLost() {}
void TUOZForm::onTransferProgress(int, int) {}
void TUOZForm::onTablesReceived() {}

void TUOZForm::closeEvent(QCloseEvent* event) {
  if (m_app.Main != nullptr) m_app.Main->setTag(2, 0);
  event->accept();
}

}  // namespace zelt
