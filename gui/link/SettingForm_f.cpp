#include "SettingForm_f.h"

#include <QCloseEvent>

#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"

namespace zelt {

TSettingForm::TSettingForm(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QStringLiteral(" Настройки Zelt "));
  resize(560, 380);
  restoreWindowPosition(m_app.settings(), "SettingForm", *this);
  m_app.link().addObserver(this);
}

TSettingForm::~TSettingForm() {
  m_app.link().removeObserver(this);
}

void TSettingForm::PortONClick() { m_app.link().PortONClick(); }
void TSettingForm::PortOFFClick() { m_app.link().PortOFFClick(); }
void TSettingForm::saveState() { saveWindowPosition(m_app.settings(), "SettingForm", *this); }

void TSettingForm::closeEvent(QCloseEvent* event) {
  if (m_app.Main != nullptr) m_app.Main->setTag(4, 0);
  event->accept();
}

}  // namespace zelt
