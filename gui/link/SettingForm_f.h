#pragma once

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "io/serial_settings.h"
#include "link/link_observer.h"
#include "shell/display_options.h"

namespace zelt {

class AppContext;

// The settings window: the connection panel and the option pages. The link owns the
// connection and the service modes; this window mirrors the link's control panel, turns
// clicks into link calls, stores its options and publishes them to the other windows
// through the application context.
class TSettingForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TSettingForm(AppContext& app, QWidget* parent = nullptr);
  ~TSettingForm() override;

  void PortONClick();
  void PortOFFClick();
  void saveState();
  // One picture per page: TSettingForm-Interface.png, -Connect, -DADSpeed, -Begin, -Debug.
  void saveScreenshots(const QString& folder);

  // --- handlers, also run by tests ---
  void PortSettingClick();
  void WriteFirmwareClick();
  void FirmwareCancelClick();
  void MaxRPMVisibleChange();
  void Model_DADChange();
  void MaxkPaChange();
  void AverRPMClick();
  void VisualDeviceChange();
  void GPSOnClick();
  void BKSpeedOnClick();
  void GpsPortSettingClick();
  // Why the port setup dialog on view came up by itself; empty when the user opened it.
  [[nodiscard]] const QString& portSetupReason() const { return m_portSetupReason; }
  // The GPS status line anew (also every half second by itself).
  void showGpsState();
  void Button3Click();
  void Button1Click();

  // The page shown, by the object name of its page ("InterfaceSetting", ..., "DebugSetting").
  [[nodiscard]] QString activePage() const;
  void setActivePage(const QString& pageName);

  // --- what the window asks of the user; tests replace these ---
  // A message with one OK button.
  std::function<void(const QString&)> showMessage;
  // The port setup dialog: edits the settings, true when the user accepted them.
  std::function<bool(SerialSettings&)> runPortSetup;
  // The firmware file dialog: the chosen file, or empty when cancelled.
  std::function<QString()> chooseFirmwareFile;
  // The warning before a firmware update, with OK and Cancel: true when the user goes on.
  std::function<bool(const QString&)> confirmFirmware;

  // --- controls ---
  QWidget* Panel3 = nullptr;
  QPushButton* PortON = nullptr;
  QPushButton* PortOFF = nullptr;
  QProgressBar* PB = nullptr;
  QTreeWidget* JvSettingsTreeView1 = nullptr;
  QStackedWidget* JvPageList1 = nullptr;
  QWidget* InterfaceSetting = nullptr;
  QWidget* ConnectSetting = nullptr;
  QWidget* DADSpeedSetting = nullptr;
  QWidget* BeginSetting = nullptr;
  QWidget* DebugSetting = nullptr;
  // Page "Подключение и прошивка".
  QPushButton* PortSetting = nullptr;
  QPushButton* WriteFirmware = nullptr;
  QCheckBox* AutoConnect = nullptr;
  QLabel* ZeltCOM = nullptr;
  QLabel* DSCOMCaption = nullptr;
  QLabel* DSCOM = nullptr;
  // What a running firmware update waits for, and the button that stops it.
  QLabel* FirmwareState = nullptr;
  QPushButton* FirmwareCancel = nullptr;
  // Page "Измерение давления и скорости".
  QComboBox* Model_DAD = nullptr;
  QDoubleSpinBox* Naklon_DAD = nullptr;
  QDoubleSpinBox* Smesch_DAD = nullptr;
  QCheckBox* HarType = nullptr;
  QSpinBox* MaxkPa = nullptr;
  QLabel* SpeedHeading = nullptr;
  QCheckBox* GPSOn = nullptr;
  QCheckBox* BKSpeedOn = nullptr;
  // The GPS receiver's port, its setup and where the speed from it stands.
  QLabel* GpsPortName = nullptr;
  QPushButton* GpsPortSetting = nullptr;
  QLabel* GpsStateText = nullptr;
  // Page "Контроль начальных настроек".
  QCheckBox* HandAngle = nullptr;
  QDoubleSpinBox* HandAngleValue = nullptr;
  QCheckBox* TestCyl = nullptr;
  QComboBox* TestCylNum = nullptr;
  QCheckBox* PuskAngle = nullptr;
  QCheckBox* AutoWave = nullptr;
  QCheckBox* HotSpark = nullptr;
  QCheckBox* Oscill = nullptr;
  // Page "Интерфейс".
  QComboBox* VisualDevice = nullptr;
  QComboBox* MaxRPMVisible = nullptr;
  QCheckBox* AverRPM = nullptr;
  QSpinBox* AverRPMData = nullptr;
  QCheckBox* NoGraph = nullptr;
  QCheckBox* ReadDataAfterConnect = nullptr;
  QCheckBox* ClearGraphOnline = nullptr;
  QCheckBox* SaveUOZInLog = nullptr;
  // Debug page.
  QPlainTextEdit* Memo1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button1 = nullptr;

  // --- link events ---
  void onSendLogLine(std::string_view line) override;
  void onMessage(std::string_view text) override;
  void onPortOpenFailed() override;
  void onIdentified(std::string_view identText) override;
  void onLinkLost() override;
  void onTransferProgress(int position, int maximum) override;
  void onFirmwareProgress(int position, int maximum) override;
  void onAnalyzerSwitched(bool on) override;
  void onControlsChanged() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildLayout();
  QWidget* buildConnectPage();
  QWidget* buildInterfacePage();
  QWidget* buildDadSpeedPage();
  // The GPS port's row and status line under the speed source boxes.
  void addGpsControls(QWidget* page, QBoxLayout* layout);
  QWidget* buildBeginPage();
  QWidget* buildDebugPage();
  void connectControls();
  void loadState();
  void applyModel(bool keepHandEnteredValues);
  void refreshPanel();
  void refreshFirmwareState();
  void publishOptions();
  void showPortNames();
  void applyPortSetup(SerialSettings settings);
  void applyGpsPortSetup(SerialSettings settings);
  // Shown at the top of the port setup dialog when it comes up because the port did not open.
  QString m_portSetupReason;

  AppContext& m_app;
};

}  // namespace zelt
