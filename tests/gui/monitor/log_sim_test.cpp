/*
 * Runs the GUI against a simulated controller in a separate process: a live recording and an
 * analyzer oscillogram are made over the simulator's port, the port is closed, and each file is
 * played back step by step and compared with what was recorded. Each Application lives in its own
 * scope so it is destroyed before stopSimulator ends the process. The beep and message hooks are
 * replaced so no sound or dialog appears and any message shows up in the checks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "monitor/OnlineForm_f.h"
#include "monitor/log_reader.h"
#include "shell/app_context.h"
#include "shell/startup.h"
#include "support/simulator_process.h"

namespace zelt::test {
namespace {

// Records the simulated controller for a moment, then plays the log back with the link idle:
// every record comes back as it was shown live.
TEST(LogWithSimulator, ALiveRecordingPlaysBackTheSameRecords) {
  QProcess sim;
  // An empty port name means the simulator did not start.
  const QString port = startSimulator(sim);
  ASSERT_FALSE(port.isEmpty());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("live.zfl"));
  StartOptions options;
  options.dataDir = dir.path();
  options.splash = false;
  {
    Application app(options);
    // Points the link at the simulator's port.
    app.context().setPortOverride(port, QString());
    TOnlineForm& form = *app.context().OnlineForm;
    form.beep = [](int, int) {};
    QStringList messages;
    form.showMessage = [&](const QString& text) { messages << text; };
    app.context().link().PortONClick();
    // RecA turns on once the controller has answered, so recording can start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.RecA->isEnabled(); }, 5000));
    ASSERT_TRUE(form.startRecording(path));
    // At least 30 records after the 8-byte header.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() >= 8 + 104 * 30; }, 5000));
    form.StopAExecute();
    // Read after stopping, so it is the last record shown while the file was open and is compared
    // with the file's last record below.
    const TelemetryRecord lastLive = form.online().record();
    app.context().link().PortOFFClick();
    // PlayA is enabled again once the port has closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.PlayA->isEnabled(); }, 5000));
    EXPECT_TRUE(messages.isEmpty());

    LogReader reader;
    ASSERT_TRUE(reader.open(path.toStdString()).ok);
    const std::int64_t count = reader.recordCount();
    ASSERT_GE(count, 30);
    TelemetryRecord stored;
    ASSERT_TRUE(reader.readRecord(count - 1, stored));
    EXPECT_EQ(stored.timestamp, lastLive.timestamp);
    EXPECT_EQ(stored.engineSpeed, lastLive.engineSpeed);

    // Slowest speed so only playStepNow advances, keeping step i and record i in line.
    form.Speed->setValue(1);
    ASSERT_TRUE(form.startPlayback(path));
    for (std::int64_t i = 0; i < count; ++i) {
      // Step i shows record i.
      form.playStepNow();
      ASSERT_TRUE(reader.readRecord(i, stored));
      EXPECT_EQ(form.online().record().timestamp, stored.timestamp) << "record " << i;
      EXPECT_EQ(form.online().record().engineSpeed, stored.engineSpeed) << "record " << i;
      EXPECT_EQ(form.online().record().advanceAngle, stored.advanceAngle) << "record " << i;
    }
    form.playStepNow();  // the end of the file
    EXPECT_FALSE(form.isPlaying());
  }
  stopSimulator(sim);
}

void setOscill(AppContext& context, bool on) {
  // What the settings window's analyzer box does: the option, then the link's switch.
  DisplayOptions o = context.options();
  o.oscill = on;
  context.setOptions(o);
  context.link().setOscill(on);
}

// The analyzer on, an oscillogram recorded, the analyzer off (which disconnects), and the
// oscillogram played back sample by sample.
TEST(LogWithSimulator, AnOscillogramRecordedFromTheAnalyzerPlaysBack) {
  QProcess sim;
  const QString port = startSimulator(sim);
  ASSERT_FALSE(port.isEmpty());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("analyzer.zfo"));
  StartOptions options;
  options.dataDir = dir.path();
  options.splash = false;
  {
    Application app(options);
    app.context().setPortOverride(port, QString());
    TOnlineForm& form = *app.context().OnlineForm;
    form.beep = [](int, int) {};
    QStringList messages;
    form.showMessage = [&](const QString& text) { messages << text; };
    app.context().link().PortONClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.RecA->isEnabled(); }, 5000));
    setOscill(app.context(), true);
    EXPECT_EQ(form.PageControl->currentWidget(), form.Analisator);
    ASSERT_TRUE(form.startRecording(path));
    // The 7-byte magic and at least 100 two-byte samples.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() >= 7 + 2 * 100; }, 5000));
    setOscill(app.context(), false);  // leaves the analyzer and disconnects; the recording stops
    EXPECT_FALSE(form.isRecording());
    EXPECT_EQ(form.PageControl->currentWidget(), form.Pribor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.PlayA->isEnabled(); }, 5000));
    EXPECT_TRUE(messages.isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("ZTFL008"));
    // No flag byte here: the samples start right after the 7 bytes, two bytes each.
    const int count = static_cast<int>((bytes.size() - 7) / 2);
    ASSERT_GE(count, 100);

    setOscill(app.context(), true);  // with the port closed this only switches the mode
    form.Speed->setValue(1);
    ASSERT_TRUE(form.startPlayback(path));
    // One slider position per sample.
    EXPECT_EQ(form.PacketSlider->maximum(), count);
    for (int i = 0; i < count; ++i) {
      form.playStepNow();
      EXPECT_EQ(bytes.at(7 + 2 * i), 0) << "sample " << i;
      // The first byte of each pair is 0 and the second is the sample the analyzer shows at that
      // step.
      ASSERT_EQ(form.analyzerSample(), static_cast<std::uint8_t>(bytes.at(8 + 2 * i))) << "sample " << i;
    }
    form.playStepNow();
    EXPECT_FALSE(form.isPlaying());
    setOscill(app.context(), false);
  }
  stopSimulator(sim);
}

}  // namespace
}  // namespace zelt::test
