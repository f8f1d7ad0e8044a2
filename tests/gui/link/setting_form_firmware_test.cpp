#include <QFile>
#include <QTemporaryDir>

#include "setting_form_fixture.h"

namespace zelt::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FirmwareTest : public SettingFormTest {
 protected:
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
  EXPECT_EQ(messages, QStringList{u8(texts::kFirmwareWarning)});
  EXPECT_EQ(sentPayloads(), (std::vector<Bytes>{{0xFE, 0x10, 0x32, 0x54, 0x46}}));
  EXPECT_TRUE(link().bootLoaderMode());
  EXPECT_TRUE(app->port->isOpen());
  EXPECT_EQ(form->PB->maximum(), 2);
  EXPECT_EQ(form->PB->value(), 0);

  // The boot loader asks for the first block: the bar moves.
  app->receive({'K'});
  EXPECT_EQ(form->PB->value(), 1);
}

TEST_F(FirmwareTest, NeverIdentifiedAsksForTheIgnitionInstead) {
  firmwareFile = writeFile(QStringLiteral("new.zbf"), QByteArray(64, '\xFF'));
  form->WriteFirmware->click();
  EXPECT_EQ(messages, (QStringList{u8(texts::kFirmwareWarning), u8(texts::kFirmwareIgnition)}));
  EXPECT_TRUE(sentPayloads().empty());
  EXPECT_TRUE(link().bootLoaderMode());
}

TEST_F(FirmwareTest, SuccessReportsAndConnectsAgain) {
  app->connectAndIdentify();
  firmwareFile = writeFile(QStringLiteral("new.zbf"), QByteArray(64, '\x02'));
  form->WriteFirmware->click();
  messages.clear();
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
  const Case cases[] = {
      {"missing file", dir.filePath(QStringLiteral("absent.zbf"))},
      {"empty file", writeFile(QStringLiteral("empty.zbf"), QByteArray())},
      {"a folder", dir.path()},
  };
  app->connectAndIdentify();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    firmwareFile = c.path;
    form->WriteFirmware->click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(link().bootLoaderMode());
    EXPECT_TRUE(app->port->writtenData().empty());
    EXPECT_EQ(form->windowTitle(), connectedCaption());
  }
}

TEST_F(FirmwareTest, CancelledDialogDoesNothing) {
  firmwareFile.clear();
  form->WriteFirmware->click();
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_FALSE(link().bootLoaderMode());
}

}  // namespace
}  // namespace zelt::test
