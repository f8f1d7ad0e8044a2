#include "OnlineForm_f.h"

#include <QCloseEvent>

#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"

namespace zelt {

TOnlineForm::TOnlineForm(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QStringLiteral("Показания микропроцессорной системы зажигания Zelt"));
  resize(634, 378);
  restoreWindowPosition(m_app.settings(), "OnlineForm", *this);
  m_app.link().addObserver(this);
}

TOnlineForm::~TOnlineForm() { m_app.link().removeObserver(this); }

void TOnlineForm::StopAExecute() {}
void TOnlineForm::ClearGraphExecute() {}
void TOnlineForm::saveState() { saveWindowPosition(m_app.settings(), "OnlineForm", *this); }
void TOnlineForm::onConnectStarted() {}
void TOnlineForm::onConnectedStateEntered() {}
void TOnlineForm::onLinkLost() {}
void TOnlineForm::onDisconnecting() { StopAExecute(); }
void TOnlineForm::onTelemetry(std::span<const std::uint8_t>) {}
void TOnlineForm::onAnalyzerBytes(std::span<const std::uint8_t>) {}
void TOnlineForm::onAnalyzerSwitched(bool) {}

void TOnlineForm::closeEvent(QCloseEvent* event) {
  if (m_app.Main != nullptr) m_app.Main->setTag(1, 0);
  event->accept();
}

}  // namespace zelt
