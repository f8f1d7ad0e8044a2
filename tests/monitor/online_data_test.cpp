/*
 * Drives OnlineData the way the monitor does: the test writes fields of the current record, calls
 * ShowOnlineData, and then checks what that call published: the displayed speed (averaged or not),
 * a 41-entry history per channel, per-bit error counters, the shown label count and its beep. It
 * also checks what ClearOnlineData and ClearGraphExecute reset and what they keep. The options
 * passed to ShowOnlineData choose whether errors are counted and whether a log is being recorded;
 * the empty options used here count errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "monitor/online_data.h"

namespace zelt {
namespace {

// Only the engine speed is changed, so every other field keeps its earlier value; the result is
// the newest DisplaySpeed history entry, which without averaging is a tenth of the engine speed.
double displaySpeedAfter(OnlineData& online, float engineSpeed) {
  online.record().engineSpeed = engineSpeed;
  (void)online.ShowOnlineData({});
  return online.history().newest(HistoryChannel::DisplaySpeed);
}

TEST(DisplaySpeed, WithoutAveragingIsATenthOfTheEngineSpeed) {
  OnlineData online;
  EXPECT_DOUBLE_EQ(displaySpeedAfter(online, 2345.0f), 234.5);
  EXPECT_DOUBLE_EQ(online.shownEngineSpeed(), 2345.0);
}

TEST(DisplaySpeed, AveragingPublishesTheMeanOfNSamplesOnceEveryNPlusOneRecords) {
  struct Case {
    int n;
    std::vector<float> speeds;
    std::vector<double> shown;
  };
  // With N = 2 the first two records only accumulate, the third publishes (1000 + 2000) / 2 × 0.1
  // = 150 and leaves its own 3000 out, and the next cycle gives (4000 + 5000) / 2 × 0.1 = 450 on
  // record six. With N = 3 and 999: 99.9 → 99, 198.9 → 198, 297.9 → 297, and 297 / 3 = 99.
  const Case cases[] = {
      {2, {1000, 2000, 3000, 4000}, {0, 0, 150, 150}},
      {2, {1000, 2000, 3000, 4000, 5000, 6000, 7000}, {0, 0, 150, 150, 150, 450, 450}},
      // N = 1: every second record publishes the previous record's speed.
      {1, {1000, 2000, 3000, 4000, 5000}, {0, 100, 100, 300, 300}},
      // The accumulator truncates each step: 0.1 × 1005 = 100.5 → 100, + 100.5 → 200.
      {2, {1005, 1005, 0}, {0, 0, 100}},
      {3, {999, 999, 999, 0}, {0, 0, 0, 99}},
  };
  for (const auto& c : cases) {
    OnlineData online;
    online.speedAverager().setAveraging(true, c.n);
    for (std::size_t i = 0; i < c.speeds.size(); ++i) {
      EXPECT_DOUBLE_EQ(displaySpeedAfter(online, c.speeds[i]), c.shown[i]) << "N=" << c.n << " record " << i;
    }
  }
}

// An infinite and then a NaN engine speed go into the averager first; the test only requires that
// a later ordinary speed still publishes a finite value.
TEST(DisplaySpeed, ADamagedRecordCannotOverflowTheAccumulator) {
  OnlineData online;
  online.speedAverager().setAveraging(true, 1);
  (void)displaySpeedAfter(online, std::numeric_limits<float>::infinity());
  (void)displaySpeedAfter(online, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isfinite(displaySpeedAfter(online, 1000.0f)));
}

TEST(History, KeepsTheLast41RecordsNewestLast) {
  OnlineData online;
  // 45 records go into a 41-entry history, so the first four are dropped: index 0 ends at 5, index
  // 40 at 45, and newest() reads the last entry.
  for (int i = 1; i <= 45; ++i) {
    online.record().advanceAngle = static_cast<float>(i);
    online.record().debugWord = static_cast<float>(100 + i);
    (void)online.ShowOnlineData({});
  }
  const auto& advance = online.history().channel(HistoryChannel::AdvanceAngle);
  EXPECT_DOUBLE_EQ(advance[0], 5.0);
  EXPECT_DOUBLE_EQ(advance[40], 45.0);
  EXPECT_DOUBLE_EQ(online.history().newest(HistoryChannel::DebugWord), 145.0);
}

TEST(ErrorCounters, CountRecordsWithTheirBitSetWhileCountingIsOn) {
  OnlineData online;
  // Bit 0 is set in the first two records, so AdvanceLimited reaches 2; the other counted bits
  // appear once each.
  online.record().errorByte = 0x87;  // bits 0, 1, 2 and 7
  (void)online.ShowOnlineData({.counting = true});
  online.record().errorByte = 0x01;
  (void)online.ShowOnlineData({.counting = true});
  online.record().errorByte = 0x78;  // only bits without a counter
  (void)online.ShowOnlineData({.counting = true});
  online.record().errorByte = 0xFF;
  (void)online.ShowOnlineData({.counting = false});  // playback shows the lamps but does not count

  const auto& c = online.counters();
  EXPECT_EQ(c.value(ErrorCounter::AdvanceLimited), 2);
  EXPECT_EQ(c.value(ErrorCounter::MapSensor), 1);
  EXPECT_EQ(c.value(ErrorCounter::ReferencePin), 1);
  EXPECT_EQ(c.value(ErrorCounter::Watchdog), 1);
  EXPECT_EQ(online.shownErrorByte(), 0xFF);
}

// Counting saturates: 10005 records with only bit 1 set leave MapSensor at 9999, and bit 0's
// counter stays at 0.
TEST(ErrorCounters, StopAt9999) {
  ErrorCounters counters;
  for (int i = 0; i < 10005; ++i) {
    counters.count(0x02);
  }
  EXPECT_EQ(counters.value(ErrorCounter::MapSensor), 9999);
  EXPECT_EQ(counters.value(ErrorCounter::AdvanceLimited), 0);
}

TEST(ErrorCounters, ErrorZeroClearsOnlyThatCounter) {
  OnlineData online;
  online.record().errorByte = 0x03;
  // Seventeen records with bits 0 and 1 set and default options put both counters at 17 before
  // ErrorZero clears only MapSensor.
  for (int i = 0; i < 17; ++i) {
    (void)online.ShowOnlineData({});
  }
  online.ErrorZero(ErrorCounter::MapSensor);
  EXPECT_EQ(online.counters().value(ErrorCounter::MapSensor), 0);
  EXPECT_EQ(online.counters().value(ErrorCounter::AdvanceLimited), 17);
}

// Every field is non-zero, so the clearing tests can tell which fields a clear zeroes and which it
// keeps.
TelemetryRecord busyRecord() {
  TelemetryRecord r;
  r.engineSpeed = 3000;
  r.loadPoint = 5;
  r.coolantTemperature = 90;
  r.manifoldPressure = 80;
  r.acceleration = 2;
  r.supplyVoltage = 14;
  r.knockLevel = 9;
  r.advanceAngle = 30;
  r.timestamp = 45000.5;
  r.errorByte = 0x01;
  r.flagByte = 0x0C;
  r.chargeValue = 50;
  r.debugWord = 77;
  r.vehicleSpeed = 60;
  r.mapSensorVoltage = 3.5f;
  r.coolantSensorVoltage = 1.5f;
  r.periodCode = 3333;
  r.knockOverlay = 4;
  r.modeByte = 3;
  r.labelCount = 6;
  r.spareByte8 = 8;
  r.spareByte9 = 9;
  return r;
}

TEST(ClearOnlineData, ZeroesTheShownFieldsAndCountersAndKeepsTheRest) {
  OnlineData online;
  online.record() = busyRecord();
  (void)online.ShowOnlineData({});
  ASSERT_EQ(online.counters().value(ErrorCounter::AdvanceLimited), 1);
  online.ClearOnlineData();

  // ClearOnlineData must zero exactly these 13 fields; vehicle speed, sensor voltages, period
  // code, knock overlay, mode byte, label count and the spare bytes must keep their values, and
  // the counters go back to 0.
  TelemetryRecord expected = busyRecord();
  expected.engineSpeed = 0;
  expected.loadPoint = 0;
  expected.coolantTemperature = 0;
  expected.manifoldPressure = 0;
  expected.acceleration = 0;
  expected.supplyVoltage = 0;
  expected.knockLevel = 0;
  expected.advanceAngle = 0;
  expected.timestamp = 0;
  expected.errorByte = 0;
  expected.flagByte = 0;
  expected.chargeValue = 0;
  expected.debugWord = 0;
  EXPECT_EQ(online.record(), expected);
  EXPECT_EQ(online.counters().value(ErrorCounter::AdvanceLimited), 0);
}

TEST(ClearGraph, LeavesAnAllZeroHistoryButKeepsTheWorkMode) {
  OnlineData online;
  for (int i = 0; i < 5; ++i) {
    online.record() = busyRecord();
    (void)online.ShowOnlineData({});
  }
  (void)online.ClearGraphExecute({});
  // Walks every channel by casting its index to HistoryChannel; after the clear each entry must be
  // 0 while the record itself, including its work mode, is untouched.
  for (std::size_t c = 0; c < kHistoryChannelCount; ++c) {
    for (double v : online.history().channel(static_cast<HistoryChannel>(c))) {
      EXPECT_DOUBLE_EQ(v, 0.0) << "channel " << c;
    }
  }
  EXPECT_EQ(online.record().workMode(), 3);
  EXPECT_FLOAT_EQ(online.record().mapSensorVoltage, 3.5f);
}

TEST(LabelCount, BeepsWhenTheShownCountChangesUnlessRecording) {
  OnlineData online;
  // The first call shows 0 and gives no beep, so the shown count starts at 0. A change to 1 beeps
  // even with counting off, the same count shown again does not, and a change made while recording
  // updates the shown count without beeping.
  online.record().labelCount = 0;
  EXPECT_FALSE(online.ShowOnlineData({}).labelBeep);
  online.record().labelCount = 1;
  EXPECT_TRUE(online.ShowOnlineData({.counting = false}).labelBeep);
  EXPECT_EQ(online.shownLabelCount(), 1);
  EXPECT_FALSE(online.ShowOnlineData({}).labelBeep);
  online.record().labelCount = 2;
  EXPECT_FALSE(online.ShowOnlineData({.counting = true, .recording = true}).labelBeep);
  EXPECT_EQ(online.shownLabelCount(), 2);
}

TEST(LabelCount, LabelsCountOnlyWhileRecording) {
  OnlineData online;
  // LabelExecute counts and returns true only when its argument is true; resetLabelCounter brings
  // the count back to 0.
  EXPECT_FALSE(online.LabelExecute(false));
  EXPECT_EQ(online.labelCounter(), 0);
  EXPECT_TRUE(online.LabelExecute(true));
  EXPECT_TRUE(online.LabelExecute(true));
  EXPECT_EQ(online.labelCounter(), 2);
  online.resetLabelCounter();
  EXPECT_EQ(online.labelCounter(), 0);
}

}  // namespace
}  // namespace zelt
