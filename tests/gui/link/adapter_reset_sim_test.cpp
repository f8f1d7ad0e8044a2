// A USB serial adapter reset by a voltage dip while cranking: the controller's port vanishes and
// comes back under the same name. Played with the simulator: it ends (its pseudo-terminal goes)
// and a new one takes the same --link name. The manager, started with "Автоподключение" on that
// name, must notice, show the disconnected state and identify the new one by itself. The GPS
// receiver on the simulator's second port vanishes and comes back with it.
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
const QString kGpsLinkName = QStringLiteral("/tmp/ttyZELT-15-gps-adapter-reset");

// A simulator with its GPS receiver, both under fixed names; false when it did not start.
bool startWithGps(QProcess& sim) {
  sim.start(QStringLiteral(ZELT_SIM_PATH), QStringList{"--baud", "115200", "--exit-on-eof", "--link",
                                                       kLinkName, "--gps-link", kGpsLinkName});
  if (!sim.waitForStarted(5000)) {
    return false;
  }
  // The port line, then the GPS line: both names are in place once they are printed.
  return QTest::qWaitFor([&] { return sim.canReadLine() && sim.readLine().startsWith("gps "); }, 5000);
}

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
    QFile::remove(kGpsLinkName);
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
  ASSERT_TRUE(startWithGps(first));
  ASSERT_TRUE(QFileInfo(kLinkName).isSymLink());
  ASSERT_TRUE(QFileInfo(kGpsLinkName).isSymLink());
  {
    // The stored settings of a tuner: this port, 115200 baud, connect at start.
    auto settings = openSettingsFile(dataDir.path());
    settings->setValue(QStringLiteral("SettingForm/ComPort/Port"), kLinkName);
    settings->setValue(QStringLiteral("SettingForm/ComPort/BaudRate"), 115200);
    settings->setValue(QStringLiteral("SettingForm/AutoConnect"), true);
    settings->setValue(QStringLiteral("SettingForm/ComPortB/Port"), kGpsLinkName);
    settings->setValue(QStringLiteral("SettingForm/GPSOn"), true);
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
  SerialPort& gpsPort = program->context().gpsPort();
  EXPECT_TRUE(gpsPort.isOpen());

  // The adapter goes: the panel shows the disconnected state, "Отключиться" stays usable.
  stopSimulator(first);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !connected(); }, kWaitMs));
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption));
  EXPECT_TRUE(form->PortOFF->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !gpsPort.isOpen(); }, kWaitMs));
  QTest::qWait(2000);  // a few watchdog ticks on a missing port: no dialog, no message

  // It comes back under the same name.
  ASSERT_TRUE(startWithGps(second));
  ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, kWaitMs));
  // The receiver too: its port opens again and new sentences arrive (the time of day moves).
  ASSERT_TRUE(QTest::qWaitFor([&] { return gpsPort.isOpen(); }, kWaitMs));
  const std::string timeOfDay = program->context().link().gps().fields()[0];
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const std::string now = program->context().link().gps().fields()[0];
        return !now.empty() && now != timeOfDay;
      },
      kWaitMs));
  EXPECT_EQ(form->windowTitle(), u8(texts::kSettingsCaption) + u8(texts::kFirmwareCaptionPart) +
                                     QStringLiteral("1.7.1.25ChipID:46543210"));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
  EXPECT_EQ(portSetupShown, 0);

  // "Отключиться" brings everything down and nothing reopens the port after it.
  form->PortOFF->click();
  EXPECT_TRUE(form->PortON->isEnabled());
  EXPECT_FALSE(program->context().port().isOpen());
  EXPECT_FALSE(gpsPort.isOpen());
  QTest::qWait(2500);
  EXPECT_FALSE(program->context().port().isOpen());
  EXPECT_FALSE(gpsPort.isOpen());
}

}  // namespace
}  // namespace zelt::test
