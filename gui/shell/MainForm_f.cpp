/*
 * Builds the main bar of five buttons, each wired to an action with an F-key shortcut that shows
 * one of the windows held in AppContext. Per-button tags record which windows were opened; they
 * are loaded with the window position and written back by saveState, which saveAllSettings calls
 * along with each window's own saveState. closeEvent asks before dropping map changes, turns the
 * link off, stops the keepers, saves everything and quits.
 */
#include "MainForm_f.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include "app_context.h"
#include "link/SettingForm_f.h"
#include "maps/UOZForm_f.h"
#include "monitor/OnlineFormAdd_f.h"
#include "monitor/OnlineForm_f.h"
#include "params/ParamsForm_f.h"
#include "recovery_keeper.h"
#include "settings_file.h"
#include "settings_saver.h"
#include "window_keeper.h"
#include "text/link_texts.h"
#include "text/shell_texts.h"

namespace zelt {

TMain::TMain(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QStringLiteral("Менеджер  Zelt   ") + QStringLiteral("  Версия:") +
                 QCoreApplication::applicationVersion());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(640, 64);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  // A button only triggers its action, so a click and the shortcut run the same handler.
  auto makeButton = [&](const QString& caption, QAction* action) {
    auto* button = new QPushButton(caption, this);
    button->setMinimumHeight(26);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    layout->addWidget(button);
    return button;
  };
  auto makeAction = [&](const QString& text, Qt::Key key, void (TMain::*handler)()) {
    auto* action = new QAction(text, this);
    action->setShortcut(QKeySequence(key));
    // ApplicationShortcut makes F1 to F5 work while any window of the program is active, not only
    // this bar.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
  };
  ShowUOZ_A = makeAction(QStringLiteral("Карты УОЗ системы "), Qt::Key_F2, &TMain::ShowUOZ_AExecute);
  ShowSystem_A = makeAction(QStringLiteral("Показания системы "), Qt::Key_F4, &TMain::ShowSystem_AExecute);
  ShowParams_A = makeAction(QStringLiteral("Параметры системы "), Qt::Key_F3, &TMain::ShowParams_AExecute);
  ShowSetting_a = makeAction(QStringLiteral("Настройки менеджера"), Qt::Key_F5, &TMain::ShowSetting_aExecute);
  ShowHelp_A = makeAction(QStringLiteral("Помощь"), Qt::Key_F1, &TMain::ShowHelp_AExecute);

  Button2 = makeButton(QStringLiteral("Карты калибровок"), ShowUOZ_A);
  Button1 = makeButton(QStringLiteral("Показания системы "), ShowSystem_A);
  Button3 = makeButton(QStringLiteral("Параметры системы "), ShowParams_A);
  Button4 = makeButton(QStringLiteral("Настройки"), ShowSetting_a);
  Button5 = makeButton(QStringLiteral("Помощь"), ShowHelp_A);

  // The defaults for the real program: the system browser opens the documentation, and a warning
  // box shows messages.
  openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
  showMessage = [this](const QString& text) { QMessageBox::warning(this, QString(), text); };

  // Settings are written as they change, not only at a clean exit: a crash or a flat battery
  // in the car keeps them.
  m_saver = new SettingsSaver(
      m_app.settings(), [this] { saveAllSettings(); },
      [this](const QString& text) {
        // The call goes through the hook, so a test that replaces or clears showMessage gets no
        // dialog.
        if (showMessage) showMessage(text);
      },
      this);
  connect(&m_app, &AppContext::optionsChanged, m_saver, &SettingsSaver::schedule);
  // The map in memory is kept the same way, in its recovery file (started once the windows exist).
  m_recovery = new RecoveryKeeper(m_app, this);
  new WindowKeeper(this);
  // A change of port settings is saved in the same delayed way as a change of options.
  connect(&m_app, &AppContext::portSettingsChanged, m_saver, &SettingsSaver::schedule);

  // Top centre of the screen; a stored position replaces it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y());
  }
  QSettings& s = m_app.settings();
  restoreWindowPosition(s, QStringLiteral("Main"), *this);
  // Tags are read from Main/Button1Tag to Main/Button5Tag, and a missing key reads as 0, window
  // closed.
  for (int i = 0; i < 5; ++i) {
    m_tags[static_cast<std::size_t>(i)] = s.value(QStringLiteral("Main/Button%1Tag").arg(i + 1), 0).toInt();
  }
}

int TMain::tag(int button) const {
  // Button numbers outside 1 to 5 read as 0, so tag(0) and tag(6) both mean closed.
  return (button >= 1 && button <= 5) ? m_tags[static_cast<std::size_t>(button - 1)] : 0;
}

void TMain::setTag(int button, int value) {
  // The call is ignored once closing has begun, so nothing run during shutdown can change a tag.
  if (button >= 1 && button <= 5 && !m_closing) {
    m_tags[static_cast<std::size_t>(button - 1)] = value;
  }
}

void TMain::saveState() {
  QSettings& s = m_app.settings();
  saveWindowPosition(s, QStringLiteral("Main"), *this);
  for (int i = 0; i < 5; ++i) {
    s.setValue(QStringLiteral("Main/Button%1Tag").arg(i + 1), m_tags[static_cast<std::size_t>(i)]);
  }
  s.setValue("Main/VersionSettingFile", QStringLiteral("VersionSettingFile"));
}

void TMain::saveAllSettings() {
  saveState();
  // Each window is skipped while its pointer is still null, so this can run before all the windows
  // exist.
  if (m_app.UOZForm) m_app.UOZForm->saveState();
  if (m_app.OnlineForm) m_app.OnlineForm->saveState();
  if (m_app.ParamsForm) m_app.ParamsForm->saveState();
  if (m_app.OnlineFormAdd) m_app.OnlineFormAdd->saveState();
  if (m_app.SettingForm) m_app.SettingForm->saveState();
}

void TMain::reopenWindows() {
  // Tag numbers follow the buttons: 1 for system readings, 2 for maps, 3 for parameters, 4 for
  // settings. Tag 5 (help) opens no window.
  if (tag(2) != 0 && m_app.UOZForm != nullptr) m_app.UOZForm->show();
  if (tag(1) != 0 && m_app.OnlineForm != nullptr) m_app.OnlineForm->show();
  if (tag(3) != 0 && m_app.ParamsForm != nullptr) m_app.ParamsForm->show();
  if (tag(4) != 0 && m_app.SettingForm != nullptr) m_app.SettingForm->show();
}

void TMain::ShowUOZ_AExecute() {
  // The tag is set before the window is shown; these handlers expect the window to exist already.
  setTag(2, 1);
  m_app.UOZForm->show();
  m_app.UOZForm->raise();
  m_app.UOZForm->activateWindow();
}

void TMain::ShowSystem_AExecute() {
  setTag(1, 1);
  m_app.OnlineForm->update();
  m_app.OnlineForm->show();
  m_app.OnlineForm->raise();
  m_app.OnlineForm->activateWindow();
}

void TMain::ShowParams_AExecute() {
  setTag(3, 1);
  m_app.ParamsForm->show();
  m_app.ParamsForm->raise();
  m_app.ParamsForm->activateWindow();
}

void TMain::ShowSetting_aExecute() {
  setTag(4, 1);
  m_app.SettingForm->show();
  m_app.SettingForm->raise();
  m_app.SettingForm->activateWindow();
}

void TMain::ShowHelp_AExecute() {
  const QString url = QString::fromLatin1(kDocumentationUrl);
  // A warning naming the address is shown only when the browser could not be started and both
  // hooks are set.
  if (openUrl && !openUrl(url) && showMessage) {
    showMessage(QString::fromUtf8(shell_text::kHelpNoBrowser).arg(url));
  }
}

void TMain::closeEvent(QCloseEvent* event) {
  // Changes to the map that were neither saved nor written are not lost without a question.
  if (!m_closing && m_app.UOZForm != nullptr && !m_app.UOZForm->confirmQuit()) {
    event->ignore();
    return;
  }
  // Windows still open keep their tags: ending the program runs none of their close handlers.
  m_closing = true;
  ControllerLink& link = m_app.link();
  link.setOscill(false);
  // If the port is still open after it has been switched off, an error is shown and shutdown goes
  // on anyway.
  for (int guard = 0; guard < 8 && m_app.port().isOpen(); ++guard) {
    link.PortOFFClick();
    if (m_app.port().isOpen()) {
      QMessageBox::critical(this, QString(), QString::fromUtf8(texts::kPortError));
      break;
    }
  }
  if (m_app.OnlineForm != nullptr) {
    m_app.OnlineForm->StopAExecute();
  }
  // The saver is stopped before the final save, so the saveAllSettings below is the last write
  // this run makes.
  m_saver->stop();
  // A clean end: the next start has nothing to restore.
  m_recovery->finish();
  saveAllSettings();
  // sync forces the settings to disk before the application quits.
  m_app.settings().sync();
  event->accept();
  // closeAllWindows closes the other windows as well, and quit then ends the event loop.
  QApplication::closeAllWindows();
  QApplication::quit();
}

}  // namespace zelt
