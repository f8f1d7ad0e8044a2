// A USB serial adapter reset by a voltage dip while cranking: the controller's port vanishes and
// comes back under the same name. Played with the simulator: it ends (its pseudo-terminal goes)
// and a new one takes the same --link name. The manager, started with "Автоподключение" on that
// name, must notice, show the disconnected state and identify the new one by itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "link/SettingForm_f.h"
#include "shell/settings_file.h"
#include "shell/startup.h"
#include "support/simulator_process.h"
#include "text/link_texts.h"

namespace zelt::test {
namespace {

constexpr int kWaitMs = 15000;
const QString kLinkName = QStringLiteral("/tmp/ttyZELT-15-adapter-reset");

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

class AdapterResetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    program.reset();
    stopSimulator(first);
    stopSimulator(second);
    QFile::remove(kLinkName);
  }

  [[nodiscard]] bool connected() const {
    return form->windowTitle().startsWith(u8(texts::kSettingsCaption) + u8(texts::kFirmwareCaptionPart));
  }

  QProcess first;
  QProcess second;
  QTemporaryDir dataDir;
  std::unique_ptr<Application> program;
  TSettingForm* form = nullptr;
  QStringList messages;
  int portSetupShown = 0;
};

TEST_F(AdapterResetTest, NewSimulatorUnderTheSameNameIsIdentifiedByItself) {
  ASSERT_FALSE(startSimulator(first, {"--link", kLinkName}).isEmpty());
  ASSERT_TRUE(QFileInfo(kLinkName).isSymLink());
  {
    // The stored settings of a tuner: this port, 115200 baud, connect at start.
    auto settings = openSettingsFile(dataDir.path());
    settings->setValue(QStringLiteral("SettingForm/ComPort/Port"), kLinkName);
    settings->setValue(QStringLiteral("SettingForm/ComPort/BaudRate"), 115200);
    settings->setValue(QStringLiteral("SettingForm/AutoConnect"), true);
    settings->sync();
  }
  StartOptions options;
  options.dataDir = dataDir.path();
  options.splash = false;
  program = std::make_unique<Application>(options);
  form = program->context().SettingForm;
  form->showMessage = [this](const QString& text) { messages << text; };
  form->runPortSetup = [this](SerialSettings&) {
    ++portSetupShown;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, kWaitMs));

  // The adapter goes: the panel shows the disconnected state, "Отключиться" stays usable.
  stopSimulator(first);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !connected(); }, kWaitMs));
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
  EXPECT_TRUE(form->PortOFF->isEnabled());
  QTest::qWait(2000);  // a few watchdog ticks on a missing port: no dialog, no message

  // It comes back under the same name.
  ASSERT_FALSE(startSimulator(second, {"--link", kLinkName}).isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, kWaitMs));
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption) + u8(texts::kFirmwareCaptionPart) +
                                     QStringLiteral("1.7.1.25ChipID:46543210"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
  EXPECT_EQ(portSetupShown, 0);

  // "Отключиться" brings everything down and nothing reopens the port after it.
  form->PortOFF->click();
  EXPECT_TRUE(form->PortON->isEnabled());
  EXPECT_FALSE(program->context().port().isOpen());
  QTest::qWait(1500);
  EXPECT_FALSE(program->context().port().isOpen());
}

}  // namespace
}  // namespace zelt::test
