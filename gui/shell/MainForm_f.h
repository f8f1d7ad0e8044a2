#pragma once

#include <QAction>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

namespace zelt {

class AppContext;
class RecoveryKeeper;
class SettingsSaver;

inline constexpr const char* kDocumentationUrl = "https://www.zelt.ru/dokumentaciya/";

// The main window: a narrow bar of five buttons that opens the other windows.
class TMain : public QWidget {
  Q_OBJECT
 public:
  explicit TMain(AppContext& app, QWidget* parent = nullptr);

  // Window memory: the tag of Button1..Button5 (1 = the window was open).
  [[nodiscard]] int tag(int button) const;
  void setTag(int button, int value);

  // After the splash: reopens the windows that were open at the last exit.
  void reopenWindows();
  void saveState();
  // Every window's state into the settings file, as at the end of the program.
  void saveAllSettings();
  // Saves the settings a moment after each change while the program runs.
  [[nodiscard]] SettingsSaver& settingsSaver() { return *m_saver; }
  // Keeps the map in memory in the recovery file while the program runs.
  [[nodiscard]] RecoveryKeeper& recovery() { return *m_recovery; }
  // Tells the user that the settings file cannot be written; replaceable for tests.
  std::function<void(const QString&)> showMessage;

  QPushButton* Button1 = nullptr;  // "Показания системы "
  QPushButton* Button2 = nullptr;  // "Карты калибровок"
  QPushButton* Button3 = nullptr;  // "Параметры системы "
  QPushButton* Button4 = nullptr;  // "Настройки"
  QPushButton* Button5 = nullptr;  // "Помощь"
  QAction* ShowUOZ_A = nullptr;
  QAction* ShowSystem_A = nullptr;
  QAction* ShowParams_A = nullptr;
  QAction* ShowSetting_a = nullptr;
  QAction* ShowHelp_A = nullptr;

  // Opens the documentation page, false when no browser took it; replaceable so tests need
  // no browser.
  std::function<bool(const QString&)> openUrl;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowUOZ_AExecute();
  void ShowSystem_AExecute();
  void ShowParams_AExecute();
  void ShowSetting_aExecute();
  void ShowHelp_AExecute();

  AppContext& m_app;
  std::array<int, 5> m_tags{};
  bool m_closing = false;
  SettingsSaver* m_saver = nullptr;
  RecoveryKeeper* m_recovery = nullptr;
};

}  // namespace zelt
