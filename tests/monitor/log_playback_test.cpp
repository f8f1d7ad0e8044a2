/*
 * Tests LogPlayback and OscillogramPlayback. start opens a file, playStep shows the next record or
 * sample and reports Finished at the end, and PauseAExecute toggles pause.
 * PacketSliderChangedValue, honoured only while paused, rebuilds the 41-slot history up to a
 * chosen position. LogPlayback also takes over the caller's calibration set while a log with an
 * embedded set plays and puts it back on stop.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "maps/calibration_set.h"
#include "monitor/log_playback.h"
#include "monitor/oscillogram_playback.h"
#include "monitor_test_support.h"

namespace zelt {
namespace {

// In the fixture logs record i has advance angle i + 1 and engine speed 100 × (i + 1), so the
// advance channel names the record in each history slot and 0 marks an empty slot.
std::vector<double> advanceHistory(const OnlineData& online) {
  const auto& values = online.history().channel(HistoryChannel::AdvanceAngle);
  return {values.begin(), values.end()};
}

// Slots for records before the first hold 0, matching the empty slots a rebuild leaves.
std::vector<double> expectedHistory(std::int64_t firstRecord) {
  std::vector<double> v;
  for (std::int64_t i = firstRecord; i < firstRecord + 41; ++i) {
    v.push_back(i >= 0 ? static_cast<double>(i + 1) : 0.0);
  }
  return v;
}

class LogPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(playback.start(fixture("hundred_records.zfl"), calibration).ok); }

  CalibrationSet calibration;
  OnlineData online;
  LogPlayback playback;
};

TEST_F(LogPlaybackTest, PlaysRecordsInOrderAndFinishesAtTheEnd) {
  EXPECT_EQ(playback.count(), 100);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(playback.playStep(online).outcome, PlaybackOutcome::Shown);
  }
  EXPECT_FLOAT_EQ(online.record().advanceAngle, 100.0f);
  // After 100 steps the 41 slots hold records 59 to 99.
  EXPECT_EQ(advanceHistory(online), expectedHistory(59));
  EXPECT_EQ(playback.playStep(online).outcome, PlaybackOutcome::Finished);
}

TEST_F(LogPlaybackTest, PlaybackDoesNotCountErrors) {
  for (int i = 0; i < 10; ++i) {
    (void)playback.playStep(online);
  }
  // Playback leaves the error counters at 0 even though the error bytes still arrive.
  EXPECT_EQ(online.counters().value(ErrorCounter::AdvanceLimited), 0);
  EXPECT_EQ(online.shownErrorByte(), 9);  // record 9's error byte still reaches the lamps
}

TEST_F(LogPlaybackTest, ALabelChangeInTheLogBeeps) {
  bool beeped = false;
  for (int i = 0; i < 11; ++i) {
    beeped = playback.playStep(online).show.labelBeep;
    EXPECT_EQ(beeped, i == 10) << i;  // label count i / 10 first changes at record 10
  }
}

TEST_F(LogPlaybackTest, SliderMovesWorkOnlyWhilePaused) {
  // Without a pause, the slider move is ignored and the position stays where it was.
  EXPECT_EQ(playback.PacketSliderChangedValue(60, online).outcome, PlaybackOutcome::Ignored);
  EXPECT_EQ(playback.position(), 0);
}

TEST_F(LogPlaybackTest, PausedRebuildShowsTheFortyOneRecordsBeforeTheSlider) {
  for (int i = 0; i < 100; ++i) {
    (void)playback.playStep(online);
  }
  // PauseAExecute toggles: it returns true on pausing here and false below on resuming.
  EXPECT_TRUE(playback.PauseAExecute());
  ASSERT_EQ(playback.PacketSliderChangedValue(60, online).outcome, PlaybackOutcome::Shown);
  // Slider 60 rebuilds records 19 to 59 and puts record 59 on the dials. The position becomes 60,
  // so play resumes at record 60.
  EXPECT_EQ(advanceHistory(online), expectedHistory(19));
  EXPECT_FLOAT_EQ(online.record().advanceAngle, 60.0f);  // record 59 on the dials
  EXPECT_EQ(playback.position(), 60);

  EXPECT_FALSE(playback.PauseAExecute());
  ASSERT_EQ(playback.playStep(online).outcome, PlaybackOutcome::Shown);
  EXPECT_FLOAT_EQ(online.record().advanceAngle, 61.0f);  // play goes on with record 60
}

TEST_F(LogPlaybackTest, RebuiltSlotsTakeTheRawSpeedAndEveryChannel) {
  (void)playback.PauseAExecute();
  // Averaging is switched on, yet the rebuilt display-speed slot holds record 48's 4900 over ten,
  // 490, unaffected by it.
  online.speedAverager().setAveraging(true, 2);
  ASSERT_EQ(playback.PacketSliderChangedValue(50, online).outcome, PlaybackOutcome::Shown);
  const LiveHistory& h = online.history();
  // Slot 39 holds record 48: engine speed 4900, error byte 48, debug word 48, one second per record.
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::DisplaySpeed, 39), 490.0);
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::ErrorByte, 39), 48.0);
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::DebugWord, 39), 48.0);
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::FlagByte, 39), 8.0);
  // One second per record is 1/86400 of a day.
  EXPECT_NEAR(h.value(HistoryChannel::Timestamp, 39), 45000.0 + 48.0 / 86400.0, 1e-9);
  EXPECT_DOUBLE_EQ(h.value(HistoryChannel::LoadPoint, 39), 4.0);
}

TEST_F(LogPlaybackTest, RebuildNearTheStartLeavesEmptySlotsBeforeTheFirstRecord) {
  struct Case {
    std::int64_t slider;
    float dialAdvance;
  };
  // Slider s rebuilds records s − 41 to s − 1, empty below record 0, and the dials show advance s,
  // that is record s − 1. Slider 0 shows 0.
  const Case cases[] = {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {40, 40.0f}, {41, 41.0f}, {42, 42.0f}};
  (void)playback.PauseAExecute();
  for (const auto& c : cases) {
    ASSERT_EQ(playback.PacketSliderChangedValue(c.slider, online).outcome, PlaybackOutcome::Shown);
    EXPECT_EQ(advanceHistory(online), expectedHistory(c.slider - 41)) << c.slider;
    EXPECT_FLOAT_EQ(online.record().advanceAngle, c.dialAdvance) << c.slider;
  }
}

TEST_F(LogPlaybackTest, RebuildAtTheEndShowsTheLastRecordAndTheSliderCannotGoBeyond) {
  (void)playback.PauseAExecute();
  ASSERT_EQ(playback.PacketSliderChangedValue(100, online).outcome, PlaybackOutcome::Shown);
  EXPECT_EQ(advanceHistory(online), expectedHistory(59));
  // A slider past the last record is clamped to the count, 100.
  ASSERT_EQ(playback.PacketSliderChangedValue(250, online).outcome, PlaybackOutcome::Shown);
  EXPECT_EQ(playback.position(), 100);
  EXPECT_EQ(advanceHistory(online), expectedHistory(59));
  (void)playback.PauseAExecute();
  EXPECT_EQ(playback.playStep(online).outcome, PlaybackOutcome::Finished);
}

TEST_F(LogPlaybackTest, StopEndsThePlayback) {
  (void)playback.playStep(online);
  playback.stop(calibration);
  EXPECT_FALSE(playback.isPlaying());
  // stop resets the position to 0, and later steps are ignored.
  EXPECT_EQ(playback.position(), 0);
  EXPECT_EQ(playback.playStep(online).outcome, PlaybackOutcome::Ignored);
}

// Builds a log with the flag set and an image whose first double, slot 0 position 0, is
// firstValue, low byte first. The rest of the image is 0, followed by two zero records.
Bytes logWithCalibration(double firstValue) {
  Bytes file = {'Z', 'T', 'F', 'L', '0', '0', '8', 0x01};
  Bytes image(45144, 0x00);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &firstValue, 8);
  for (int i = 0; i < 8; ++i) {
    image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  file.insert(file.end(), image.begin(), image.end());
  file.insert(file.end(), 2 * 104, 0x00);
  return file;
}

TEST(LogPlaybackCalibration, ALogsOwnSetIsShownWhilePlayingAndPutBackAfterwards) {
  TempFolder folder;
  writeBytes(folder / "cal.zfl", logWithCalibration(33.5));
  CalibrationSet calibration;
  calibration.setValue(0, 0, 10.0);
  calibration.setValue(100, 3, 7.0);
  const CalibrationSet before = calibration;

  LogPlayback playback;
  ASSERT_TRUE(playback.start(folder / "cal.zfl", calibration).ok);
  EXPECT_TRUE(playback.carriesCalibration());
  EXPECT_EQ(playback.count(), 2);
  // The log's set replaces the caller's whole set, so the 7.0 at slot 100 reads 0 while playing.
  EXPECT_DOUBLE_EQ(calibration.value(0, 0), 33.5);
  EXPECT_DOUBLE_EQ(calibration.value(100, 3), 0.0);
  playback.stop(calibration);
  EXPECT_EQ(calibration, before);
}

TEST(LogPlaybackCalibration, ALogWithoutASetLeavesTheCalibrationAndItsEditsAlone) {
  CalibrationSet calibration;
  calibration.setValue(5, 5, 20.0);
  LogPlayback playback;
  ASSERT_TRUE(playback.start(fixture("three_records.zfl"), calibration).ok);
  calibration.setValue(5, 5, 21.5);  // a map loaded while the log plays
  playback.stop(calibration);
  // With no set in the log, stop must not overwrite edits made while playing.
  EXPECT_DOUBLE_EQ(calibration.value(5, 5), 21.5);
}

TEST(LogPlaybackCalibration, ARefusedLogLeavesTheCalibrationUntouched) {
  for (const char* name : {"short_calibration.zfl", "wrong_magic.zfl"}) {
    CalibrationSet calibration;
    calibration.setValue(3, 3, 15.5);
    const CalibrationSet before = calibration;
    LogPlayback playback;
    const LogOpenResult result = playback.start(fixture(name), calibration);
    EXPECT_FALSE(result.ok) << name;
    EXPECT_EQ(result.error, "Формат данных не соответствует версии программы.") << name;
    EXPECT_FALSE(playback.isPlaying()) << name;
    // A refused start changes nothing, and a later stop keeps it that way.
    EXPECT_EQ(calibration, before) << name;
    playback.stop(calibration);
    EXPECT_EQ(calibration, before) << name;
  }
}

TEST(LogPlaybackSpeed, StepDelayIsTwoSecondsOverTheSpeed) {
  struct Case {
    int speed;
    int delayMs;
  };
  // The delay is 2000 / speed in whole milliseconds, so 3 gives 666; speeds below 1 count as 1.
  const Case cases[] = {{1, 2000}, {3, 666}, {50, 40}, {100, 20}, {0, 2000}, {-5, 2000}};
  for (const auto& c : cases) {
    EXPECT_EQ(playbackStepDelayMs(c.speed), c.delayMs) << c.speed;
  }
  EXPECT_EQ(SpeedChange(0), 1);
  EXPECT_EQ(SpeedChange(-3), 1);
  EXPECT_EQ(SpeedChange(7), 7);
}

TEST(LogPlaybackEmpty, ALogWithNoRecordsStopsAtTheFirstStep) {
  CalibrationSet calibration;
  OnlineData online;
  LogPlayback playback;
  TempFolder folder;
  // The ten bytes are the header and two stray bytes, short of one 104-byte record, so the count
  // is 0.
  writeBytes(folder / "empty.zfl", Bytes{'Z', 'T', 'F', 'L', '0', '0', '8', 0x00, 0x01, 0x02});
  ASSERT_TRUE(playback.start(folder / "empty.zfl", calibration).ok);
  EXPECT_EQ(playback.count(), 0);
  EXPECT_EQ(playback.playStep(online).outcome, PlaybackOutcome::Finished);
}

TEST(OscillogramPlayback, PlaysSamplesAndRebuildsTheWindowForAPausedSlider) {
  OscillogramPlayback playback;
  ASSERT_TRUE(playback.start(fixture("ten_samples.zfo")).ok);
  EXPECT_EQ(playback.count(), 10);
  const OscillogramStep first = playback.playStep();
  EXPECT_EQ(first.outcome, PlaybackOutcome::Shown);
  EXPECT_EQ(first.sample, 1);

  (void)playback.PauseAExecute();
  const OscillogramWindow window = playback.PacketSliderChangedValue(5);
  ASSERT_EQ(window.outcome, PlaybackOutcome::Shown);
  std::array<std::uint8_t, 41> slots{};
  slots[37] = 1;
  slots[38] = 2;
  slots[39] = 3;
  slots[40] = 4;
  // Slider 5 puts the first four samples, values 1 to 4, in the last four slots, and the rest stay
  // 0; current is 5.
  EXPECT_EQ(window.samples, slots);
  EXPECT_EQ(window.current, 5);

  const OscillogramWindow atStart = playback.PacketSliderChangedValue(0);
  EXPECT_EQ(atStart.samples, (std::array<std::uint8_t, 41>{}));
  EXPECT_EQ(atStart.current, 0);
}

}  // namespace
}  // namespace zelt
