/*
 * Checks the firmware update started from the settings window. The tests cover the warning built
 * from the chosen file, the command that sends a controller into its boot loader, and the boot
 * loader's replies moving the bar and status text. They also cover files that are turned away,
 * cancelling the warning, cancelling the wait and a cancelled file dialog. FirmwareTest adds a
 * temporary folder and writeFile to the shared fixture; firmwareFile and confirmAnswer decide what
 * the fixture's hooks hand to the form.
 */
#include <QFile>
#include <QTemporaryDir>

#include "setting_form_fixture.h"

namespace zelt::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FirmwareTest : public SettingFormTest {
 protected:
  // Writes the bytes into the test's temporary folder and returns the path; a failed open counts
  // as a test failure but the path is still returned.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(FirmwareTest, IdentifiedControllerIsSentIntoItsBootLoader) {
  app->connectAndIdentify();
  firmwareFile = writeFile(QStringLiteral("new.zbf"), QByteArray(128, '\x01'));
  form->WriteFirmware->click();
  EXPECT_EQ(warnings, QStringList{u8(texts::kFirmwareWarning) + QStringLiteral("\n\n") +
                                  u8("Файл прошивки: new.zbf, 128 байт")});
  EXPECT_TRUE(messages.isEmpty());
  // A single frame goes out, and the link switches to boot loader mode on the same open port.
  EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{{0xFE, 0x10, 0x32, 0x54, 0x46}}));
  EXPECT_TRUE(link().bootLoaderMode());
  EXPECT_TRUE(app->port->isOpen());
  // 128 bytes in blocks of 64 give a bar maximum of 2.
  EXPECT_EQ(form->PB->maximum(), 2);
  EXPECT_EQ(form->PB->value(), 0);

  // The boot loader introduces itself and asks for the first block: the bar moves.
  app->receive({'B'});
  // After 'B', four more bytes complete the boot loader's greeting; only then does 'K' move the
  // bar to 1.
  for (std::uint8_t b : {1, 2, 3, 4}) {
    app->receive({b});
  }
  app->receive({'K'});
  EXPECT_EQ(form->PB->value(), 1);
}

// Without an identified controller nothing is sent; the user gets the ignition message while the
// link waits in boot loader mode.
TEST_F(FirmwareTest, NeverIdentifiedAsksForTheIgnitionInstead) {
  firmwareFile = writeFile(QStringLiteral("new.zbf"), QByteArray(64, '\xFF'));
  form->WriteFirmware->click();
  EXPECT_EQ(warnings.size(), 1);
  EXPECT_EQ(messages, QStringList{u8(texts::kFirmwareIgnition)});
  EXPECT_TRUE(sentPayloads().empty());
  EXPECT_TRUE(link().bootLoaderMode());
}

TEST_F(FirmwareTest, SuccessReportsAndConnectsAgain) {
  app->connectAndIdentify();
  firmwareFile = writeFile(QStringLiteral("new.zbf"), QByteArray(64, '\x02'));
  form->WriteFirmware->click();
  messages.clear();
  app->receive({'B'});
  for (std::uint8_t b : {1, 2, 3, 4}) {
    app->receive({b});
  }
  // 'F' after the greeting ends the update: the done message is shown, boot loader mode ends and
  // the port stays open with PortON disabled.
  app->receive({'F'});
  EXPECT_EQ(messages, QStringList{u8(texts::kFirmwareDone)});
  EXPECT_FALSE(link().bootLoaderMode());
  EXPECT_TRUE(app->port->isOpen());
  EXPECT_FALSE(form->PortON->isEnabled());
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
}

TEST_F(FirmwareTest, FilesThatCannotBeUsedShowAMessageAndNothingElseHappens) {
  struct Case {
    const char* name;
    QString path;
  };
  // Each case fails before the warning; 3000 bytes is not a whole number of 64-byte blocks (46
  // blocks make 2944).
  const Case cases[] = {
      {"missing file", dir.filePath(QStringLiteral("absent.zbf"))},
      {"empty file", writeFile(QStringLiteral("empty.zbf"), QByteArray())},
      {"a folder", dir.path()},
      {"not whole blocks of 64 bytes", writeFile(QStringLiteral("random.zbf"), QByteArray(3000, '\x5A'))},
  };
  app->connectAndIdentify();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    firmwareFile = c.path;
    form->WriteFirmware->click();
    // One message, no warning, no bytes written, and the window stays connected.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(link().bootLoaderMode());
    EXPECT_TRUE(app->port->writtenData().empty());
    EXPECT_EQ(form->windowTitle(), connectedCaption());
  }
}

TEST_F(FirmwareTest, CancelOnTheWarningStopsTheUpdateBeforeAnythingIsSent) {
  app->connectAndIdentify();
  firmwareFile = writeFile(QStringLiteral("other.zbf"), QByteArray(256, '\x05'));
  // With confirmAnswer false the warning hook returns as Cancel does.
  confirmAnswer = false;
  form->WriteFirmware->click();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(u8("other.zbf, 256 байт")));
  EXPECT_TRUE(app->port->writtenData().empty());
  EXPECT_FALSE(link().bootLoaderMode());
  // The port is not closed even once.
  EXPECT_EQ(app->port->closes, 0);
  EXPECT_EQ(form->windowTitle(), connectedCaption());
}

// After "Отключиться" the update opens the port itself and says what it waits for; the
// cancel button frees the port again.
TEST_F(FirmwareTest, WaitForTheBootLoaderIsShownAndCanBeCancelled) {
  app->connectAndIdentify();
  form->PortOFF->click();
  // After disconnecting, the cancel button stays hidden until an update is waiting.
  EXPECT_TRUE(form->FirmwareCancel->isHidden());
  firmwareFile = writeFile(QStringLiteral("new.zbf"), QByteArray(640, '\x01'));
  form->WriteFirmware->click();
  EXPECT_TRUE(app->port->isOpen());
  // WriteFirmware opens the closed port itself and sends the same command as when connected.
  EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{{0xFE, 0x10, 0x32, 0x54, 0x46}}));
  EXPECT_FALSE(form->FirmwareState->isHidden());
  EXPECT_EQ(form->FirmwareState->text(), u8(texts::kFirmwareWaitingLoader));
  EXPECT_FALSE(form->FirmwareCancel->isHidden());
  EXPECT_TRUE(form->PortOFF->isEnabled());

  app->receive({'B'});
  for (std::uint8_t b : {1, 2, 3, 4}) {
    app->receive({b});
  }
  EXPECT_EQ(form->FirmwareState->text(), u8(texts::kFirmwareSending));
  app->receive({'E'});
  // 'E' from the boot loader switches the status to the failure text; the wait can still be
  // cancelled afterwards.
  EXPECT_EQ(form->FirmwareState->text(), u8(texts::kFirmwareLoaderFailed));

  form->FirmwareCancel->click();
  EXPECT_FALSE(link().bootLoaderMode());
  EXPECT_FALSE(app->port->isOpen());
  EXPECT_TRUE(form->FirmwareState->isHidden());
  EXPECT_TRUE(form->FirmwareCancel->isHidden());
  EXPECT_TRUE(form->PortON->isEnabled());
  EXPECT_FALSE(form->PortOFF->isEnabled());
}

TEST_F(FirmwareTest, CancelledDialogDoesNothing) {
  // An empty firmwareFile is how the hook reports a cancelled file dialog.
  firmwareFile.clear();
  form->WriteFirmware->click();
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_FALSE(link().bootLoaderMode());
}

}  // namespace
}  // namespace zelt::test
