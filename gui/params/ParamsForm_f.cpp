#include "ParamsForm_f.h"

#include <QCloseEvent>

#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"

namespace zelt {

TParamsForm::TParamsForm(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QStringLiteral("Параметры системы"));
  resize(600, 480);
  restoreWindowPosition(m_app.settings(), "ParamsForm", *this);
  m_app.link().addObserver(this);
}

TParamsForm::~TParamsForm() { m_app.link().removeObserver(this); }

void TParamsForm::PackEEPROM() {}
void TParamsForm::UnPackEEPROM() {}
void TParamsForm::autoCalibrHandover(const TelemetryRecord&) {}
void TParamsForm::saveState() { saveWindowPosition(m_app.settings(), "ParamsForm", *this); }
void TParamsForm::onPackParameters() { PackEEPROM(); }
void TParamsForm::onParametersReceived() { UnPackEEPROM(); }
void TParamsForm::onConnectedStateEntered() {}
void TParamsForm::onLinkLost() {}

void TParamsForm::closeEvent(QCloseEvent* event) {
  if (m_app.Main != nullptr) m_app.Main->setTag(3, 0);
  event->accept();
}

}  // namespace zelt
