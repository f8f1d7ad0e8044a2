/*
 * Plays logs in the live window through its own controls: logs made by LogWriter or raw byte files
 * are started, stepped, paused, moved with the packet slider and stopped, and the checks read the
 * slider, the RPM dial and the chart's speed history. PlayRig sets the slowest speed so the timer
 * does not step during a test and each step comes from playStepNow; only the timer test lets
 * playback run by itself. Every step, pause or slider move needs a successful startPlayback first.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include "monitor/log_writer.h"
#include "online_rig.h"

namespace zelt::test {
namespace {

// Record i runs at 10 × (i + 1) rpm, so the chart's speed channel shows i + 1 and an empty slot 0.
TelemetryRecord numbered(int i) {
  TelemetryRecord r;
  r.engineSpeed = 10.0F * static_cast<float>(i + 1);
  return r;
}

QString writeLog(const QTemporaryDir& dir, int count) {
  const QString path = dir.filePath(QStringLiteral("numbered.zfl"));
  LogWriter writer;
  EXPECT_TRUE(writer.create(path.toStdString(), nullptr).ok);
  for (int i = 0; i < count; ++i) EXPECT_TRUE(writer.append(numbered(i)).ok);
  writer.close();
  return path;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// With numbered records a slot holding k shows record k − 1, and 0 marks an empty slot.
double speedSlot(LiveRig& rig, std::size_t slot) {
  return rig.form.online().history().value(HistoryChannel::DisplaySpeed, slot);
}

// Playback paced slowly, so only the steps a test runs itself take place.
struct PlayRig : LiveRig {
  // Speed 1 means a 2000 ms step delay, so the timer takes no step while a test runs its own.
  PlayRig() { form.Speed->setValue(1); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) form.playStepNow();
  }
};

TEST(LogPlayback, ALogOfOneAndAHalfRecordsPlaysOneWholeRecordEachStepThenStops) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("partial.zfl"));
  // Eight header bytes: the seven-character magic, then a flag byte of 0 for no calibration set.
  QByteArray bytes("ZTFL008");
  bytes.append('\0');
  // 250 bytes hold two whole 104-byte records and 42 left over, so the slider counts 2.
  bytes.append(QByteArray(250, '\0'));
  writeBytes(path, bytes);
  PlayRig rig;
  ASSERT_TRUE(rig.form.startPlayback(path));
  EXPECT_EQ(rig.form.PacketSlider->maximum(), 2);
  rig.steps(2);
  EXPECT_TRUE(rig.form.isPlaying());
  EXPECT_EQ(rig.form.PacketSlider->value(), 2);
  rig.steps(1);  // the end of the file stops it
  EXPECT_FALSE(rig.form.isPlaying());
  // Ending at the end of the file resets the slider and the buttons, and no message is shown for
  // the leftover bytes.
  EXPECT_EQ(rig.form.PacketSlider->value(), 0);
  EXPECT_TRUE(rig.form.PlayA->isEnabled());
  EXPECT_FALSE(rig.form.StopA->isEnabled());
  EXPECT_TRUE(rig.messages.isEmpty());
}

TEST(LogPlayback, AMagicWrongInItsSeventhByteIsRefusedAndTheCalibrationStays) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("six.zfl"));
  // Only the seventh character differs from the magic of a valid log: flag 1 and 45144 bytes match
  // what comes before the first record in a recording with calibration (45464 − 8 − 3 × 104), and
  // one 104-byte record follows.
  QByteArray bytes("ZTFL009");
  bytes.append('\1');
  bytes.append(QByteArray(45144, '\x55'));
  bytes.append(QByteArray(104, '\0'));
  writeBytes(path, bytes);
  PlayRig rig;
  // Copied first so the check below shows the refusal leaves the calibration in memory as it was.
  const CalibrationSet before = rig.context().map().calibration();
  EXPECT_FALSE(rig.form.startPlayback(path));
  EXPECT_EQ(rig.messages, QStringList{QStringLiteral("Формат данных не соответствует версии программы.")});
  EXPECT_TRUE(rig.context().map().calibration() == before);
  EXPECT_FALSE(rig.form.isPlaying());
  EXPECT_TRUE(rig.form.PlayA->isEnabled());
}

TEST(LogPlayback, TheStepDelayFollowsTheSpeedAndZeroBecomesOne) {
  LiveRig rig;
  rig.form.Speed->setValue(3);
  // The delay is 2000 ms divided by the speed, in whole milliseconds: 2000 / 3 = 666 and 2000 / 50
  // = 40.
  EXPECT_EQ(rig.form.stepDelayMs(), 666);
  rig.form.Speed->setValue(50);
  EXPECT_EQ(rig.form.stepDelayMs(), 40);
  // Zero reads back as 1, giving 2000 / 1 = 2000.
  rig.form.Speed->setValue(0);
  EXPECT_EQ(rig.form.Speed->value(), 1);
  EXPECT_EQ(rig.form.stepDelayMs(), 2000);
}

TEST(LogPlayback, PausingAt100AndMovingTo60RebuildsTheHistoryAndContinuesAt60) {
  QTemporaryDir dir;
  PlayRig rig;
  ASSERT_TRUE(rig.form.startPlayback(writeLog(dir, 150)));
  // Records 0..99 have played; the dial shows record 99 at 10 × 100 = 1000 rpm.
  rig.steps(100);
  EXPECT_EQ(rig.form.playPosition(), 100);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 1000);

  rig.form.PauseAExecute();
  ASSERT_TRUE(rig.form.isPaused());
  EXPECT_TRUE(rig.form.PacketSlider->isEnabled());
  // Pausing drops the queued step, so the steps below do nothing.
  EXPECT_FALSE(rig.form.stepPending());
  rig.steps(3);  // nothing plays while paused
  EXPECT_EQ(rig.form.playPosition(), 100);

  // Slider 60 means records 0..59 have played: the history is rebuilt up to record 59, its newest
  // slot reading 60 and each older slot one less.
  rig.form.PacketSlider->setValue(60);
  for (std::size_t slot = 0; slot < kHistoryLength; ++slot) {
    EXPECT_DOUBLE_EQ(speedSlot(rig, slot), 20.0 + static_cast<double>(slot))
        << "slot " << slot;  // records 19..59
  }
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 600);  // record 59

  rig.form.PauseAExecute();
  EXPECT_FALSE(rig.form.PacketSlider->isEnabled());
  // Lifting the pause disables the slider and queues a step that goes on from record 60, not from
  // 100.
  EXPECT_TRUE(rig.form.stepPending());
  rig.steps(1);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 610);  // record 60
  EXPECT_EQ(rig.form.PacketSlider->value(), 61);
}

TEST(LogPlayback, MovingTheSliderToOneAndToZeroWhilePaused) {
  QTemporaryDir dir;
  PlayRig rig;
  ASSERT_TRUE(rig.form.startPlayback(writeLog(dir, 50)));
  rig.steps(20);
  rig.form.PauseAExecute();

  // Only record 0 has played: it fills the newest slot and every older slot is empty.
  rig.form.PacketSlider->setValue(1);
  for (std::size_t slot = 0; slot + 1 < kHistoryLength; ++slot) EXPECT_DOUBLE_EQ(speedSlot(rig, slot), 0);
  EXPECT_DOUBLE_EQ(speedSlot(rig, kHistoryLength - 1), 1);  // record 0
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 10);

  rig.form.PacketSlider->setValue(0);
  for (std::size_t slot = 0; slot < kHistoryLength; ++slot) EXPECT_DOUBLE_EQ(speedSlot(rig, slot), 0);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 0);
}

TEST(LogPlayback, F9AndF10MoveThePausedSliderByOne) {
  QTemporaryDir dir;
  PlayRig rig;
  ASSERT_TRUE(rig.form.startPlayback(writeLog(dir, 50)));
  rig.steps(10);
  rig.form.SliderRWExecute();  // not paused: the slider is disabled
  EXPECT_EQ(rig.form.PacketSlider->value(), 10);
  rig.form.PauseAExecute();
  // Paused, F9 steps back one: slider 9 shows record 8 at 90 rpm; two F10 presses then reach 11
  // and record 10.
  rig.form.SliderRWExecute();
  EXPECT_EQ(rig.form.PacketSlider->value(), 9);
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 90);
  rig.form.SliderFWExecute();
  rig.form.SliderFWExecute();
  EXPECT_EQ(rig.form.PacketSlider->value(), 11);
  EXPECT_EQ(rig.form.PacketCaption->text(), QStringLiteral("запись 11 из 50"));  // told beside the slider
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 110);
}

TEST(LogPlayback, PlaysByItselfOnTheTimerUntilTheEndOfTheFile) {
  QTemporaryDir dir;
  LiveRig rig;
  // 2000 / 100 = 20 ms a step, so five records end well inside the 10 s wait.
  rig.form.Speed->setValue(100);
  ASSERT_TRUE(rig.form.startPlayback(writeLog(dir, 5)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.form.isPlaying(); }, 10000));
  EXPECT_FLOAT_EQ(rig.dial("RPM").position(), 50);  // the last record stays on view
  EXPECT_TRUE(rig.form.PlayA->isEnabled());
  EXPECT_EQ(rig.form.PacketSlider->value(), 0);
  EXPECT_TRUE(rig.form.PacketCaption->isHidden()) << "no \"запись 0 из 5\" after the end";
}

TEST(LogPlayback, PlayAAsksForTheFileWithTheFilterOfTheMode) {
  QTemporaryDir dir;
  PlayRig rig;
  QStringList asked;
  // Replaces the file dialog; an empty result counts as cancelling it.
  rig.form.chooseOpenFile = [&](const QString& title, const QString& filter) {
    asked << title << filter;
    return QString();
  };
  rig.form.PlayAExecute();
  EXPECT_EQ(asked,
            (QStringList{QStringLiteral("Выберите файл лога работы"), QStringLiteral("Файл логов(*.zfl)")}));
  EXPECT_FALSE(rig.form.isPlaying());

  const QString path = writeLog(dir, 3);
  rig.form.chooseOpenFile = [&](const QString&, const QString&) { return path; };
  rig.form.PlayAExecute();
  EXPECT_TRUE(rig.form.isPlaying());
  // Stop ends playback and drops the queued step.
  rig.form.StopAExecute();
  EXPECT_FALSE(rig.form.isPlaying());
  EXPECT_FALSE(rig.form.stepPending());
}

}  // namespace
}  // namespace zelt::test

namespace zelt::test {
namespace {

TEST(LogPlayback, PlayingLocksTheConnectButtonAndTheAnalyzerSwitchUntilItStops) {
  QTemporaryDir dir;
  const QString path = writeLog(dir, 5);
  PlayRig rig;
  // Held by reference, so each check sees the panel's current flags.
  const ServicePanel& panel = rig.context().link().panel();
  ASSERT_TRUE(panel.portOnEnabled);
  ASSERT_TRUE(panel.oscill.enabled);
  // Playback turns off connecting, the analyzer switch and firmware writing; stopping turns all
  // three back on.
  ASSERT_TRUE(rig.form.startPlayback(path));
  EXPECT_FALSE(panel.portOnEnabled);
  EXPECT_FALSE(panel.oscill.enabled);
  EXPECT_FALSE(panel.writeFirmwareEnabled);
  rig.form.StopAExecute();
  EXPECT_TRUE(panel.portOnEnabled);
  EXPECT_TRUE(panel.oscill.enabled);
  EXPECT_TRUE(panel.writeFirmwareEnabled);
}

}  // namespace
}  // namespace zelt::test
