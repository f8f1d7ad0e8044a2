/*
 * Drives the settings window through the connection's life with the program on fakes. The tests
 * cover the start state, connecting and the identification exchange, the watchdog after silence,
 * disconnecting, controllers turned away by their reply, a port that will not open, editing the
 * stored port, and the progress bar. Each test clicks buttons on the form or feeds frames in
 * through the fixture. It then checks the payloads the fake port was asked to write, which widgets
 * are enabled, the window title and the recorded messages and dialogs.
 */
#include <QSignalSpy>

#include "setting_form_fixture.h"
#include "shell/MainForm_f.h"

namespace zelt::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The identification request: connecting sends it twice after kModesOff, the watchdog once.
const Bytes kIdentify = {240};
// Switches the modes off; it goes out first both on connecting and after the watchdog fires.
const Bytes kModesOff = {160, 0, 0};

// The fixture builds a fresh program for each test, so this is the window before any click.
TEST_F(SettingFormTest, StartsDisconnectedWithThePortNameShown) {
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
  EXPECT_TRUE(form->PortON->isEnabled());
  EXPECT_FALSE(form->PortOFF->isEnabled());
  EXPECT_TRUE(form->PortSetting->isEnabled());
  EXPECT_TRUE(form->WriteFirmware->isEnabled());
  // The first start's Windows names are no devices here, and the labels say so.
  EXPECT_EQ(form->ZeltCOM->text(), QStringLiteral("COM3") + u8(texts::kPortMissing));
  EXPECT_EQ(form->DSCOM->text(), QStringLiteral("COM1") + u8(texts::kPortMissing));
  EXPECT_FALSE(form->DSCOM->isHidden());
  EXPECT_EQ(form->activePage(), QStringLiteral("DADSpeedSetting"));
  // The mode controls wait for an identified controller; Oscill is the one left enabled, checked
  // on its own below.
  for (QWidget* w : {static_cast<QWidget*>(form->HandAngle), static_cast<QWidget*>(form->HandAngleValue),
                     static_cast<QWidget*>(form->TestCyl), static_cast<QWidget*>(form->TestCylNum),
                     static_cast<QWidget*>(form->PuskAngle), static_cast<QWidget*>(form->AutoWave),
                     static_cast<QWidget*>(form->HotSpark)}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  EXPECT_TRUE(form->Oscill->isEnabled());
}

TEST_F(SettingFormTest, ConnectingAndIdentifyingEntersTheConnectedState) {
  form->PortON->click();
  EXPECT_TRUE(app->port->isOpen());
  EXPECT_FALSE(form->PortON->isEnabled());
  EXPECT_TRUE(form->PortOFF->isEnabled());
  // Modes are switched off before the identification is asked for, and the request goes out twice
  // before any reply arrives.
  EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{kModesOff, kIdentify, kIdentify}));

  // The default identPayload is a reply the program accepts; the window title then ends in the
  // identification text that connectedCaption appends by default.
  app->receiveFrame(LinkRig::identPayload());

  EXPECT_EQ(form->windowTitle(), connectedCaption());
  for (QWidget* w : {static_cast<QWidget*>(form->HandAngle), static_cast<QWidget*>(form->HandAngleValue),
                     static_cast<QWidget*>(form->TestCyl), static_cast<QWidget*>(form->TestCylNum),
                     static_cast<QWidget*>(form->PuskAngle), static_cast<QWidget*>(form->AutoWave),
                     static_cast<QWidget*>(form->HotSpark), static_cast<QWidget*>(form->Oscill)}) {
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  }
  // The port settings are locked while connected.
  EXPECT_FALSE(form->PortSetting->isEnabled());
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingFormTest, WatchdogAfterSilenceReturnsToTheDisconnectedStateAndKeepsAsking) {
  app->connectAndIdentify();
  form->HandAngle->click();
  ASSERT_TRUE(form->HandAngle->isChecked());
  app->port->clearWritten();

  // Calling the timer slot directly runs one watchdog pass at once; no byte has come in since the
  // identification.
  link().TimerConnectTimer();  // 900 ms without a byte

  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
  // The checked forced-angle box is unchecked as well as disabled, and the progress bar drops to
  // zero.
  EXPECT_FALSE(form->HandAngle->isChecked());
  EXPECT_FALSE(form->HandAngle->isEnabled());
  EXPECT_FALSE(form->HandAngleValue->isEnabled());
  EXPECT_FALSE(form->TestCyl->isEnabled());
  EXPECT_FALSE(form->TestCylNum->isEnabled());
  EXPECT_FALSE(form->PuskAngle->isEnabled());
  EXPECT_FALSE(form->AutoWave->isEnabled());
  EXPECT_FALSE(form->HotSpark->isEnabled());
  EXPECT_TRUE(form->Oscill->isEnabled());
  EXPECT_TRUE(form->PortSetting->isEnabled());
  EXPECT_TRUE(form->WriteFirmware->isEnabled());
  EXPECT_EQ(form->PB->value(), 0);
  // The forced angle is switched off in the controller, then the identification is asked for.
  EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{kModesOff, kIdentify}));

  // The controller answers again: connected without any click.
  app->receiveFrame(LinkRig::identPayload());
  EXPECT_EQ(form->windowTitle(), connectedCaption());
  EXPECT_TRUE(form->HandAngle->isEnabled());
}

TEST_F(SettingFormTest, DisconnectingClosesThePortAndResetsTheWindow) {
  app->connectAndIdentify();
  form->PortOFF->click();
  EXPECT_FALSE(app->port->isOpen());
  EXPECT_TRUE(form->PortON->isEnabled());
  EXPECT_FALSE(form->PortOFF->isEnabled());
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
  EXPECT_FALSE(form->TestCyl->isEnabled());
  EXPECT_TRUE(form->PortSetting->isEnabled());
}

// Two identification replies are turned away: one with another firmware version, and one with the
// accepted version but other chip id bytes. Each case clicks PortON again, which works because a
// rejection closes the port and enables that button.
TEST_F(SettingFormTest, RejectedControllersShowTheirMessageAndDisconnect) {
  struct Case {
    const char* name;
    Bytes reply;
    QString message;
  };
  const Case cases[] = {
      {"firmware of another version", LinkRig::identPayload("1.7.2.3"),
       u8(texts::kVersionRejected) + QStringLiteral("1.7.2.3")},
      {"controller of another edition", LinkRig::identPayload("1.7.1.25", {0x10, 0x32, 0x54, 0x36}),
       u8(texts::kEditionRejected) + u8(texts::kEditionRejectedFirmware) +
           QStringLiteral("1.7.1.25ChipID:36543210")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    form->PortON->click();
    app->receiveFrame(c.reply);
    // Exactly one message per rejection; in the edition case the chip id bytes 0x10 0x32 0x54 0x36
    // appear in the text as 36543210, last byte first.
    EXPECT_EQ(messages, QStringList{c.message});
    EXPECT_FALSE(app->port->isOpen());
    EXPECT_TRUE(form->PortON->isEnabled());
    EXPECT_FALSE(form->PortOFF->isEnabled());
    EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
    EXPECT_FALSE(form->HandAngle->isEnabled());
  }
}

TEST_F(SettingFormTest, MissingPortShowsTheSetupDialogAndStaysDisconnected) {
  // refuseOpen makes the fake port fail to open, the same path as a named device that is absent.
  app->port->refuseOpen = true;
  form->PortON->click();
  // A failed open brings the setup dialog up by itself; the fixture hook counts it and records its
  // reason.
  EXPECT_EQ(portSetupShown, 1);
  // The dialog says why it came up, and which port would not open.
  ASSERT_EQ(portSetupReasons.size(), 1);
  EXPECT_TRUE(portSetupReasons.front().startsWith(QStringLiteral("Порт COM3 не открывается")))
      << portSetupReasons.front().toStdString();
  EXPECT_TRUE(portSetupReasons.front().endsWith(u8(texts::kPortChooseAnother)));
  // Opened by the user, the dialog carries an empty reason, recorded as the second entry.
  form->PortSetting->click();
  EXPECT_TRUE(portSetupReasons.back().isEmpty()) << "opened by the user: no reason";
  EXPECT_TRUE(form->PortON->isEnabled());
  EXPECT_FALSE(form->PortOFF->isEnabled());
  EXPECT_TRUE(app->port->writtenData().empty());
  EXPECT_TRUE(messages.isEmpty());

  // A port chosen in the dialog is kept and shown.
  portSetupAnswer = QStringLiteral("/dev/ttyUSB7");
  form->PortON->click();
  // refuseOpen is still set, so this click fails again and shows the dialog a third time; the hook
  // now accepts /dev/ttyUSB7, which is stored and shown without the missing-port suffix.
  EXPECT_EQ(portSetupShown, 3);
  EXPECT_EQ(context().portSettings().portName, QStringLiteral("/dev/ttyUSB7"));
  EXPECT_EQ(form->ZeltCOM->text(), QStringLiteral("/dev/ttyUSB7"));
}

TEST_F(SettingFormTest, PortSettingButtonEditsTheStoredPortSettings) {
  form->setActivePage(QStringLiteral("ConnectSetting"));
  portSetupAnswer = QStringLiteral("/dev/ttyS2");
  // The hook writes portSetupAnswer into the settings it is given and returns true, which stands
  // for an accepted dialog.
  form->PortSetting->click();
  EXPECT_EQ(portSetupShown, 1);
  EXPECT_EQ(context().portSettings().portName, QStringLiteral("/dev/ttyS2"));
  EXPECT_EQ(form->ZeltCOM->text(), QStringLiteral("/dev/ttyS2"));

  // Cancelled: nothing changes.
  portSetupAnswer.clear();
  // An empty answer makes the hook return false, as a cancelled dialog does, so the stored name
  // stays.
  form->PortSetting->click();
  EXPECT_EQ(context().portSettings().portName, QStringLiteral("/dev/ttyS2"));
}

TEST_F(SettingFormTest, PortOfThisRunIsShownButNeverStored) {
  // The override gives this run a port of its own, apart from the stored settings.
  context().setPortOverride(QStringLiteral("/dev/pts/77"), QString());
  portSetupAnswer = QStringLiteral("/dev/pts/77");  // accepted as it stands
  form->PortSetting->click();
  EXPECT_EQ(form->ZeltCOM->text(), QStringLiteral("/dev/pts/77"));
  // Accepting the dialog with the override's own name leaves the stored name at the first start's
  // COM3.
  EXPECT_EQ(context().portSettings().portName, QStringLiteral("COM3"));
  form->saveState();
  // saveState writes the stored name, not the run's port, under SettingForm/ComPort/Port.
  EXPECT_EQ(context().settings().value("SettingForm/ComPort/Port").toString(), QStringLiteral("COM3"));

  // A port of the user's own choice replaces the run's port and is stored.
  portSetupAnswer = QStringLiteral("/dev/ttyUSB0");
  form->PortSetting->click();
  // A different name from the dialog becomes both the effective name and the stored one.
  EXPECT_EQ(context().effectivePortName(), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(context().portSettings().portName, QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(SettingFormTest, ClosingClearsTheWindowMemoryTag) {
  // Showing the window through the main form's action sets tag 4 to 1; closing the form must set
  // it back to 0.
  context().Main->ShowSetting_a->trigger();
  ASSERT_EQ(context().Main->tag(4), 1);
  form->close();
  EXPECT_EQ(context().Main->tag(4), 0);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(SettingFormTest, TransferProgressMovesTheBar) {
  app->connectAndIdentify();
  link().ReadTable();
  // The reply is 49, two page bytes of 0, then 64 zero data bytes: one page, enough to move the
  // bar above zero.
  app->receiveFrame([] {
    Bytes reply = {49, 0, 0};  // page 0 of the curves
    reply.resize(3 + 64, 0);
    return reply;
  }());
  EXPECT_EQ(form->PB->maximum(), kTransferProgressMax);
  EXPECT_GT(form->PB->value(), 0);
  // The watchdog puts the bar back to zero, as in the silence test.
  link().TimerConnectTimer();
  EXPECT_EQ(form->PB->value(), 0);
}

}  // namespace
}  // namespace zelt::test
