// The settings window against the simulated controller on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "link/SettingForm_f.h"
#include "shell/startup.h"
#include "support/simulator_process.h"
#include "text/link_texts.h"

namespace zelt::test {
namespace {

// The text constants are UTF-8 byte strings, so they are converted with fromUtf8 before being
// compared with window text.
QString u8(const char* text) {
  return QString::fromUtf8(text);
}

// Starts the simulator, which prints its pseudo-terminal path as its first output line, then
// builds the application on that port with its dialogs replaced by recording lambdas.
class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.setProgram(QStringLiteral(ZELT_SIM_PATH));
    sim.setArguments({"--baud", "115200", "--no-gps", "--exit-on-eof"});
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(5000));
    // The path line can arrive after the process has started, so the fixture waits for a whole
    // line before reading it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim.canReadLine(); }, 5000));
    const QString port = QString::fromUtf8(sim.readLine()).trimmed();
    // The path must be absolute; any other output is printed to help diagnosis.
    ASSERT_TRUE(port.startsWith(QLatin1Char('/'))) << port.toStdString();

    StartOptions options;
    options.dataDir = dataDir.path();
    options.splash = false;
    program = std::make_unique<Application>(options);
    program->context().setPortOverride(port, QString());
    form = program->context().SettingForm;
    form->showMessage = [this](const QString& text) { messages << text; };
    // Returning false refuses the port setup dialog, and the counter shows whether the form asked
    // for it at all.
    form->runPortSetup = [this](SerialSettings&) {
      ++portSetupShown;
      return false;
    };
    // Accepting the warning lets the firmware update go ahead; the text is recorded so a test can
    // check it came first.
    form->confirmFirmware = [this](const QString& text) {
      messages << text;
      return true;
    };
  }

  // The application is destroyed before the simulator is stopped, so the port is closed while its
  // other end still exists.
  void TearDown() override {
    program.reset();
    stopSimulator(sim);
  }

  void command(const char* word) { simulatorCommand(sim, word); }

  // Connection is judged from the window title, which carries the firmware part only while the
  // controller is identified.
  [[nodiscard]] bool connected() const { return form->windowTitle().startsWith(connectedPrefix()); }
  [[nodiscard]] static QString connectedPrefix() {
    return u8(texts::kSettingsCaption) + u8(texts::kFirmwareCaptionPart);
  }

  QProcess sim;
  QTemporaryDir dataDir;
  std::unique_ptr<Application> program;
  TSettingForm* form = nullptr;
  QStringList messages;
  int portSetupShown = 0;
};

// After "silence" the simulator stops answering. The form must drop back to the bare caption and
// re-enable port setup while keeping the port open. After "resume" it must identify again with no
// message and no setup dialog.
TEST_F(SimulatorTest, ConnectsLosesTheSilentControllerAndReconnectsByItself) {
  form->PortON->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, 5000)) << form->windowTitle().toStdString();
  EXPECT_EQ(form->windowTitle(), connectedPrefix() + QStringLiteral("1.7.1.25ChipID:46543210"));
  EXPECT_TRUE(form->HandAngle->isEnabled());
  EXPECT_FALSE(form->PortSetting->isEnabled());
  EXPECT_EQ(portSetupShown, 0);

  command("silence");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !connected(); }, 5000));
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
  EXPECT_FALSE(form->HandAngle->isEnabled());
  EXPECT_TRUE(form->PortSetting->isEnabled());
  EXPECT_FALSE(form->PortON->isEnabled());  // the port stays open, asking every 900 ms

  command("resume");
  ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, 5000));
  EXPECT_TRUE(form->HandAngle->isEnabled());
  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Writes a 512-byte image (64 × 8 bytes, byte i being i × 7 cut to a char) and supplies its path
// through chooseFirmwareFile. The warning must come first, the done text must arrive within 8 s
// without the failure text, and the form must then reconnect.
TEST_F(SimulatorTest, FirmwareUpdateCompletesAndReconnects) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("update.zbf"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray image;
    for (int i = 0; i < 64 * 8; ++i) {
      image.append(static_cast<char>(i * 7));
    }
    f.write(image);
  }
  form->chooseFirmwareFile = [path] { return path; };
  form->PortON->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, 5000));

  form->WriteFirmware->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return messages.contains(u8(texts::kFirmwareDone)); }, 8000))
      << messages.join('|').toStdString();
  EXPECT_TRUE(messages.first().startsWith(u8(texts::kFirmwareWarning)));
  EXPECT_FALSE(messages.contains(u8(texts::kFirmwareFailed)));
  EXPECT_TRUE(QTest::qWaitFor([this] { return connected(); }, 5000));
}

}  // namespace
}  // namespace zelt::test
