/*
 * Drives the settings window through its widgets and checks what it publishes in the shared
 * display options, what it stores and restores, and how it handles damaged stored values. Each
 * test takes `form` and `context()` from SettingFormTest. A widget change is expected to update
 * `context().options()` at once, so the checks follow the widget calls directly. Restart tests
 * call `start` twice on the same temporary directory, so the second window reads what the first
 * one left behind. State is saved either by closing the main window or by `saveState` followed by
 * a settings `sync`.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "setting_form_fixture.h"
#include "shell/MainForm_f.h"

namespace zelt::test {
namespace {

// Before any interaction, the options must already hold the start model's values, so other windows
// can use them without waiting for a change. AverRPMData is disabled because AverRPM starts
// unchecked.
TEST_F(SettingFormTest, FreshStartPublishesTheDesignOptions) {
  const DisplayOptions& o = context().options();
  EXPECT_EQ(form->Model_DAD->currentText(), QStringLiteral("ДАД 45.3829"));
  EXPECT_DOUBLE_EQ(o.mapSensor.slope, 20.9);
  EXPECT_DOUBLE_EQ(o.mapSensor.offset, 0.6);
  EXPECT_EQ(o.mapSensor.maxKpa, 105);
  EXPECT_FALSE(o.mapSensor.inverse);
  // The ceiling of 110 comes from the start model, the same limit the model switch further down
  // restores.
  EXPECT_EQ(form->MaxkPa->maximum(), 110);
  EXPECT_EQ(form->MaxRPMVisible->count(), 6);
  EXPECT_EQ(form->MaxRPMVisible->currentText(), QStringLiteral("19531"));
  EXPECT_EQ(o.maxRpmVisibleIndex, 0);
  EXPECT_EQ(o.visualDevice, 1);
  EXPECT_EQ(o.averRpmData, 2);
  EXPECT_FALSE(form->AverRPMData->isEnabled());
  EXPECT_FALSE(o.oscill);
  EXPECT_FALSE(o.gpsOn);
}

// A model with fixed values fills slope and offset, locks the three description widgets, and
// raises or lowers the MaxkPa ceiling. The hand-described model at index 0 unlocks the widgets and
// publishes whatever values are typed in.
TEST_F(SettingFormTest, MapSensorModelsSetTheirFixedDescriptionAndPressureLimit) {
  form->setActivePage(QStringLiteral("DADSpeedSetting"));
  form->MaxkPa->setValue(110);

  form->Model_DAD->setCurrentIndex(1);  // "ДАД Zelt"
  EXPECT_DOUBLE_EQ(form->Naklon_DAD->value(), 50.0);
  EXPECT_DOUBLE_EQ(form->Smesch_DAD->value(), 0.25);
  EXPECT_FALSE(form->HarType->isChecked());
  EXPECT_FALSE(form->HarType->isEnabled());
  EXPECT_FALSE(form->Naklon_DAD->isEnabled());
  EXPECT_FALSE(form->Smesch_DAD->isEnabled());
  // Index 1 raises the ceiling to 260, so the 200 set below is kept unchanged.
  EXPECT_EQ(form->MaxkPa->maximum(), 260);
  EXPECT_DOUBLE_EQ(context().options().mapSensor.slope, 50.0);
  EXPECT_DOUBLE_EQ(context().options().mapSensor.offset, 0.25);

  form->MaxkPa->setValue(200);
  EXPECT_EQ(context().options().mapSensor.maxKpa, 200);
  form->Model_DAD->setCurrentIndex(2);  // "ДАД 45.3829": the scale cannot reach beyond 110
  EXPECT_EQ(form->MaxkPa->maximum(), 110);
  // Lowering the ceiling clamps the value from 200 to 110, and the clamped value is published, not
  // only the new range.
  EXPECT_EQ(form->MaxkPa->value(), 110);
  EXPECT_EQ(context().options().mapSensor.maxKpa, 110);
  EXPECT_DOUBLE_EQ(context().options().mapSensor.slope, 20.9);

  form->Model_DAD->setCurrentIndex(0);  // "Неизвестный": described by hand
  EXPECT_TRUE(form->Naklon_DAD->isEnabled());
  EXPECT_TRUE(form->Smesch_DAD->isEnabled());
  EXPECT_TRUE(form->HarType->isEnabled());
  // Switching to the hand-described model shows a slope of 0.0 rather than carrying over 20.9 from
  // index 2.
  EXPECT_DOUBLE_EQ(form->Naklon_DAD->value(), 0.0);
  EXPECT_EQ(form->MaxkPa->maximum(), 260);
  form->Naklon_DAD->setValue(37.5);
  // HarType is unchecked at this point, so one click publishes inverse as true.
  form->HarType->click();
  EXPECT_DOUBLE_EQ(context().options().mapSensor.slope, 37.5);
  EXPECT_TRUE(context().options().mapSensor.inverse);
}

// The spin box clamps out-of-range input instead of rejecting it: 50 becomes the minimum of 100,
// and 500 becomes the default model's ceiling of 110. Only the in-range 105 is checked against the
// options.
TEST_F(SettingFormTest, MaxkPaStaysWithinItsLimits) {
  form->MaxkPa->setValue(50);
  EXPECT_EQ(form->MaxkPa->value(), 100);
  form->MaxkPa->setValue(500);
  EXPECT_EQ(form->MaxkPa->value(), 110);
  form->MaxkPa->setValue(105);
  EXPECT_EQ(context().options().mapSensor.maxKpa, 105);
}

// The spy proves that one index change emits optionsChanged exactly once, carrying both the index
// and its speed: index 4 gives 6510 and index 5 gives 5580, while index 0 reads 19531.
TEST_F(SettingFormTest, MaxRpmVisibleIsPublishedWithItsSpeed) {
  QSignalSpy published(&context(), &AppContext::optionsChanged);
  form->MaxRPMVisible->setCurrentIndex(4);
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(context().options().maxRpmVisibleIndex, 4);
  EXPECT_EQ(context().options().maxRpmVisible, 6510);
  form->MaxRPMVisible->setCurrentIndex(5);
  EXPECT_EQ(context().options().maxRpmVisible, 5580);
}

// Each interface widget publishes its own field. AverRPMData becomes editable only after AverRPM
// enables it, and a second AverRPM click disables it again.
TEST_F(SettingFormTest, InterfaceOptionsArePublished) {
  form->AverRPM->click();
  EXPECT_TRUE(form->AverRPMData->isEnabled());
  form->AverRPMData->setValue(7);
  form->VisualDevice->setCurrentIndex(2);
  form->NoGraph->click();
  form->ClearGraphOnline->click();
  form->SaveUOZInLog->click();
  const DisplayOptions& o = context().options();
  EXPECT_TRUE(o.averRpm);
  EXPECT_EQ(o.averRpmData, 7);
  EXPECT_EQ(o.visualDevice, 2);
  EXPECT_TRUE(o.noGraph);
  EXPECT_TRUE(o.clearGraphOnline);
  EXPECT_TRUE(o.saveUozInLog);
  form->AverRPM->click();
  EXPECT_FALSE(form->AverRPMData->isEnabled());
}

// With ReadDataAfterConnect ticked, a fresh identification after the port is reopened must start
// with a read. Each write log is cleared after the port is cycled, so sentPayloads holds only what
// was sent after the new identify reply.
TEST_F(SettingFormTest, ReadDataAfterConnectStartsTheReadAtIdentification) {
  form->ReadDataAfterConnect->click();
  app->connectAndIdentify();
  form->PortOFF->click();
  app->port->clearWritten();
  form->PortON->click();
  app->port->clearWritten();
  app->receiveFrame(LinkRig::identPayload());
  ASSERT_FALSE(sentPayloads().empty());
  EXPECT_EQ(sentPayloads().front(), (std::vector<std::uint8_t>{16}));  // parameter read
}

// GPSOn and BKSpeedOn are both shown. Ticking either one disables and unticks the other, and
// unticking re-enables it. Ticking BKSpeedOn also leaves gpsOn false in the options.
TEST_F(SettingFormTest, SpeedSourceBoxesExcludeEachOther) {
  EXPECT_FALSE(form->GPSOn->isHidden());
  EXPECT_FALSE(form->BKSpeedOn->isHidden());
  form->GPSOn->click();
  EXPECT_FALSE(form->BKSpeedOn->isEnabled());
  EXPECT_FALSE(form->BKSpeedOn->isChecked());
  EXPECT_TRUE(context().options().gpsOn);
  form->GPSOn->click();
  EXPECT_TRUE(form->BKSpeedOn->isEnabled());
  form->BKSpeedOn->click();
  EXPECT_FALSE(form->GPSOn->isEnabled());
  EXPECT_FALSE(form->GPSOn->isChecked());
  EXPECT_FALSE(context().options().gpsOn);
}

// Every property set here must come back after the main window is closed and the program starts
// again on the same directory, including the active page and the serial settings. The restored
// values must also be published in the options at start.
TEST_F(SettingFormTest, StoredPropertiesSurviveARestart) {
  QTemporaryDir dir;
  start(dir.path());
  form->Model_DAD->setCurrentIndex(0);
  form->Naklon_DAD->setValue(33.3);
  form->Smesch_DAD->setValue(-1.25);
  form->HarType->click();
  form->MaxkPa->setValue(200);
  form->MaxRPMVisible->setCurrentIndex(2);
  form->VisualDevice->setCurrentIndex(0);
  form->AverRPM->click();
  form->AverRPMData->setValue(9);
  for (QCheckBox* box :
       {form->NoGraph, form->ReadDataAfterConnect, form->ClearGraphOnline, form->SaveUOZInLog}) {
    box->click();
  }
  form->setActivePage(QStringLiteral("BeginSetting"));
  SerialSettings port = context().portSettings();
  port.portName = QStringLiteral("/dev/ttyUSB3");
  port.baudRate = 115200;
  port.parity = QSerialPort::EvenParity;
  port.stopBits = QSerialPort::TwoStop;
  context().setPortSettings(port);
  // The second start depends on this close having written the state.
  context().Main->close();

  start(dir.path());
  EXPECT_EQ(form->Model_DAD->currentIndex(), 0);
  EXPECT_DOUBLE_EQ(form->Naklon_DAD->value(), 33.3);
  EXPECT_DOUBLE_EQ(form->Smesch_DAD->value(), -1.25);
  EXPECT_TRUE(form->HarType->isChecked());
  EXPECT_TRUE(form->Naklon_DAD->isEnabled());
  EXPECT_EQ(form->MaxkPa->maximum(), 260);
  EXPECT_EQ(form->MaxkPa->value(), 200);
  // Index 2 of MaxRPMVisible reads 9766, which matches the maxRpmVisibleIndex of 2 checked below.
  EXPECT_EQ(form->MaxRPMVisible->currentText(), QStringLiteral("9766"));
  EXPECT_EQ(form->VisualDevice->currentIndex(), 0);
  EXPECT_TRUE(form->AverRPM->isChecked());
  EXPECT_TRUE(form->AverRPMData->isEnabled());
  EXPECT_EQ(form->AverRPMData->value(), 9);
  for (QCheckBox* box :
       {form->NoGraph, form->ReadDataAfterConnect, form->ClearGraphOnline, form->SaveUOZInLog}) {
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
  }
  EXPECT_FALSE(form->AutoConnect->isChecked());
  EXPECT_EQ(form->activePage(), QStringLiteral("BeginSetting"));
  EXPECT_EQ(context().portSettings().portName, QStringLiteral("/dev/ttyUSB3"));
  EXPECT_EQ(context().portSettings().baudRate, 115200);
  EXPECT_EQ(context().portSettings().parity, QSerialPort::EvenParity);
  EXPECT_EQ(context().portSettings().stopBits, QSerialPort::TwoStop);
  // The restored port name also appears in ZeltCOM.
  EXPECT_EQ(form->ZeltCOM->text(), QStringLiteral("/dev/ttyUSB3"));

  // What the other windows were told at start.
  const DisplayOptions& o = context().options();
  EXPECT_DOUBLE_EQ(o.mapSensor.slope, 33.3);
  EXPECT_DOUBLE_EQ(o.mapSensor.offset, -1.25);
  EXPECT_TRUE(o.mapSensor.inverse);
  EXPECT_EQ(o.mapSensor.maxKpa, 200);
  EXPECT_EQ(o.maxRpmVisibleIndex, 2);
  EXPECT_EQ(o.visualDevice, 0);
  EXPECT_TRUE(o.averRpm);
  EXPECT_EQ(o.averRpmData, 9);
}

// Once a fixed model index is saved, a hand-written slope and HarType in the same file must not
// override it at start, so the options carry the model's slope of 50.0 rather than 12.0.
TEST_F(SettingFormTest, AFixedSensorModelIgnoresStoredHandValuesAtStart) {
  QTemporaryDir dir;
  start(dir.path());
  form->Model_DAD->setCurrentIndex(1);
  form->saveState();
  // A file edited by hand, or older values left behind: the model's own values win.
  context().settings().setValue("SettingForm/Naklon_DAD", 12.0);
  context().settings().setValue("SettingForm/HarType", true);
  context().settings().sync();
  start(dir.path());
  EXPECT_EQ(form->Model_DAD->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(form->Naklon_DAD->value(), 50.0);
  EXPECT_FALSE(form->HarType->isChecked());
  EXPECT_DOUBLE_EQ(context().options().mapSensor.slope, 50.0);
}

// Each key gets a wrong-typed or out-of-range value. On restart, each one falls back to the value
// a fresh start uses: MaxRPMVisible 17 to index 0, Model_DAD −4 to index 2, VisualDevice "x" to 1,
// baud "fast" to 9600, parity 99 to NoParity, and an unknown page to DADSpeedSetting.
TEST_F(SettingFormTest, DamagedStoredValuesFallBackToUsableOnes) {
  QTemporaryDir dir;
  start(dir.path());
  QSettings& s = context().settings();
  s.setValue("SettingForm/MaxRPMVisible", 17);
  s.setValue("SettingForm/Model_DAD", -4);
  s.setValue("SettingForm/VisualDevice", "x");
  s.setValue("SettingForm/ComPort/BaudRate", "fast");
  s.setValue("SettingForm/ComPort/Parity", 99);
  s.setValue("SettingForm/ActivePage", "NoSuchPage");
  s.sync();
  start(dir.path());
  EXPECT_EQ(form->MaxRPMVisible->currentIndex(), 0);
  EXPECT_EQ(form->Model_DAD->currentIndex(), 2);
  EXPECT_EQ(form->VisualDevice->currentIndex(), 1);
  EXPECT_EQ(context().portSettings().baudRate, 9600);
  EXPECT_EQ(context().portSettings().parity, QSerialPort::NoParity);
  EXPECT_EQ(form->activePage(), QStringLiteral("DADSpeedSetting"));
}

// With AutoConnect stored, the second start opens the port while the window is being built. PortON
// is therefore already disabled, and the last payload written must be {240}.
TEST_F(SettingFormTest, AutoConnectConnectsWhileTheWindowIsCreated) {
  QTemporaryDir dir;
  start(dir.path());
  form->AutoConnect->click();
  form->saveState();
  context().settings().sync();
  start(dir.path());
  EXPECT_TRUE(app->port->isOpen());
  EXPECT_FALSE(form->PortON->isEnabled());
  EXPECT_EQ(sentPayloads().back(), (std::vector<std::uint8_t>{240}));
}

// saveScreenshots renders each page to TSettingForm-<page>.png and then restores the page that was
// shown. Each file must load as a non-null image.
TEST_F(SettingFormTest, ScreenshotsAreTakenOfEveryPageAndThePageShownIsKept) {
  QTemporaryDir dir;
  form->setActivePage(QStringLiteral("ConnectSetting"));
  form->saveScreenshots(dir.path());
  for (const char* page : {"Interface", "Connect", "DADSpeed", "Begin", "Debug"}) {
    const QImage image(
        QDir(dir.path()).filePath(QStringLiteral("TSettingForm-%1.png").arg(QLatin1String(page))));
    EXPECT_FALSE(image.isNull()) << page;
  }
  EXPECT_EQ(form->activePage(), QStringLiteral("ConnectSetting"));
}

}  // namespace
}  // namespace zelt::test
