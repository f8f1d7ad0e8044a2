#include <gtest/gtest.h>

#include "analysis/log_analysis.h"
#include "analysis/run_comparison.h"
#include "analysis_test_support.h"

namespace zelt {
namespace {

// Ten records a second; the GPS speed changes once a second: 0 for the first second, then 20,
// 45, 70, 95 and 120 km/h at 1, 2, 3, 4, 5 s, held to 7 s. The advance of record i is i degrees.
std::vector<TelemetryRecord> gpsDrive() {
  const double speeds[] = {0, 20, 45, 70, 95, 120, 120};
  std::vector<TelemetryRecord> records;
  for (int i = 0; i < 70; ++i) {
    auto r = runningRecord(0.1 * i, 3000, 10, static_cast<float>(i));
    r.vehicleSpeed = static_cast<float>(speeds[i / 10]);
    r.coolantTemperature = 86;
    r.supplyVoltage = 13.8F;
    records.push_back(r);
  }
  return records;
}

const AccelerationRun* findRun(const std::vector<AccelerationRun>& runs, const std::string& kind) {
  for (const auto& r : runs) {
    if (r.kind.name() == kind) return &r;
  }
  return nullptr;
}

TEST(AccelerationRuns, GpsRunsAreTimedFromLeavingZeroToTheCrossingBetweenGpsUpdates) {
  AnalysisFolder folder;
  writeLog(folder / "gps.zfl", gpsDrive());
  const auto result = analyzeLogs({folder / "gps.zfl"});
  ASSERT_EQ(result.runs.size(), 3u);
  EXPECT_TRUE(result.logs[0].hasSpeed);

  // A reading shows in the first record after it came, so it is placed between that record and
  // the one before: the first moving reading (record 10) at 0.95 s. The engine runs steadily
  // throughout and shows no launch, so the run starts there. With no gear to read from a steady
  // engine speed, the speed between readings is placed in proportion: 60 km/h lies 15/25 of the
  // way from 45 (1.95 s) to 70 (2.95 s), at 2.55 s; record 26 (2.6 s, 61.25 km/h) is the first
  // past it. 0-60 takes 1.6 s.
  const auto* to60 = findRun(result.runs, "0-60");
  ASSERT_NE(to60, nullptr);
  EXPECT_NEAR(to60->seconds, 1.6, 1e-3);
  EXPECT_EQ(to60->firstRecord, 10);
  EXPECT_EQ(to60->lastRecord, 26);
  EXPECT_DOUBLE_EQ(to60->meanAdvance, 18.0);  // records 10..26
  EXPECT_DOUBLE_EQ(to60->meanCoolant, 86.0);
  EXPECT_NEAR(to60->meanSupplyVoltage, 13.8, 1e-6);
  // 100 km/h lies 5/25 of the way from 95 (3.95 s) to 120 (4.95 s): 4.15 s, first passed by
  // record 42 (101.25 km/h).
  const auto* to100 = findRun(result.runs, "0-100");
  ASSERT_NE(to100, nullptr);
  EXPECT_NEAR(to100->seconds, 3.2, 1e-3);
  EXPECT_EQ(to100->firstRecord, 10);
  EXPECT_EQ(to100->lastRecord, 42);
  const auto* rolling = findRun(result.runs, "60-100");
  ASSERT_NE(rolling, nullptr);
  EXPECT_NEAR(rolling->seconds, 4.15 - 2.55, 1e-3);
  EXPECT_EQ(rolling->firstRecord, 26);
  EXPECT_EQ(rolling->lastRecord, 42);
  EXPECT_DOUBLE_EQ(rolling->meanAdvance, 34.0);  // records 26..42
  // The trace follows the speed from the start of the run, as placed record by record.
  ASSERT_GE(to100->trace.size(), 2u);
  EXPECT_NEAR(to100->trace.front().seconds, 0.05, 1e-3);
  EXPECT_EQ(to100->trace.front().value, 20);
  EXPECT_NEAR(to100->trace.back().seconds, 3.25, 1e-3);
  EXPECT_NEAR(to100->trace.back().value, 101.25, 1e-3);
  for (std::size_t i = 1; i < to100->trace.size(); ++i) {
    EXPECT_GE(to100->trace[i].value, to100->trace[i - 1].value);
  }
}

TEST(AccelerationRuns, ARunBrokenByBrakingOrAStopIsNoRun) {
  AnalysisFolder folder;
  auto records = gpsDrive();
  // A braking from 70 to 60 km/h at 3.5 s breaks 0-100 and 60-100 (0-60 was done at 2.6 s);
  // a new 60-100 would need the speed below 60 first.
  for (int i = 35; i < 40; ++i) records[static_cast<std::size_t>(i)].vehicleSpeed = 60;
  writeLog(folder / "brake.zfl", records);
  const auto result = analyzeLogs({folder / "brake.zfl"});
  ASSERT_EQ(result.runs.size(), 1u);
  EXPECT_EQ(result.runs[0].kind.name(), "0-60");
}

TEST(AccelerationRuns, AReceiverThatLosesItsFixForASecondDoesNotStopTheCar) {
  AnalysisFolder folder;
  auto records = gpsDrive();
  // The reading of 70 km/h at 3 s is lost: the receiver reports zero for that second.
  for (int i = 30; i < 40; ++i) records[static_cast<std::size_t>(i)].vehicleSpeed = 0;
  writeLog(folder / "lost.zfl", records);
  const auto result = analyzeLogs({folder / "lost.zfl"});
  ASSERT_EQ(result.runs.size(), 3u);
  // 60 km/h now lies 15/50 of the way from 45 (1.95 s) to 95 (3.95 s): 2.55 s as before, first
  // passed by record 26.
  const auto* to60 = findRun(result.runs, "0-60");
  ASSERT_NE(to60, nullptr);
  EXPECT_NEAR(to60->seconds, 1.6, 1e-3);
  EXPECT_EQ(to60->lastRecord, 26);
  const auto* to100 = findRun(result.runs, "0-100");
  ASSERT_NE(to100, nullptr);
  EXPECT_NEAR(to100->seconds, 3.2, 1e-3);
  const auto* rolling = findRun(result.runs, "60-100");
  ASSERT_NE(rolling, nullptr);
  EXPECT_NEAR(rolling->seconds, 1.6, 1e-3);
  EXPECT_EQ(rolling->firstRecord, 26);
}

TEST(AccelerationRuns, ACarAlreadyMovingWhenTheFirstFixComesMakesNoStandingStart) {
  AnalysisFolder folder;
  auto records = gpsDrive();
  // No fix for the first two seconds: zero, then 45 km/h at once.
  for (int i = 10; i < 20; ++i) records[static_cast<std::size_t>(i)].vehicleSpeed = 0;
  writeLog(folder / "late.zfl", records);
  const auto result = analyzeLogs({folder / "late.zfl"});
  ASSERT_EQ(result.runs.size(), 1u);
  EXPECT_EQ(result.runs[0].kind.name(), "60-100");
  EXPECT_NEAR(result.runs[0].seconds, 1.6, 1e-3);
}

TEST(AccelerationRuns, WithoutGpsFullLoadPullsAreTimedByEngineSpeed) {
  AnalysisFolder folder;
  std::vector<TelemetryRecord> records;
  double t = 0;
  // A pull at full load: 1500 rpm rising 100 rpm every 0.1 s to 5500; 2000 at 0.5 s (record 5),
  // 5000 at 3.5 s (record 35).
  for (int i = 0; i <= 40; ++i) {
    records.push_back(runningRecord(t, 1500.0F + 100.0F * i, 16.5F, 30));
    t += 0.1;
  }
  // The same at part load, then at full load with a gear change at 4000 rpm: neither counts.
  for (int i = 0; i <= 40; ++i) {
    records.push_back(runningRecord(t, 1500.0F + 100.0F * i, 9, 30));
    t += 0.1;
  }
  for (int i = 0; i <= 50; ++i) {
    const float rpm = i < 25 ? 1500.0F + 100.0F * i : 2800.0F + 100.0F * (i - 25);
    records.push_back(runningRecord(t, rpm, 16.5F, 30));
    t += 0.1;
  }
  writeLog(folder / "pulls.zfl", records);
  const auto result = analyzeLogs({folder / "pulls.zfl"});
  EXPECT_FALSE(result.logs[0].hasSpeed);
  ASSERT_EQ(result.runs.size(), 1u);
  const auto& run = result.runs[0];
  EXPECT_EQ(run.kind.name(), "2000-5000 rpm");
  EXPECT_NEAR(run.seconds, 3.0, 1e-3);
  EXPECT_EQ(run.firstRecord, 5);
  EXPECT_EQ(run.lastRecord, 35);
  EXPECT_DOUBLE_EQ(run.meanAdvance, 30.0);
  EXPECT_EQ(run.log, 0);
}

TEST(AccelerationRuns, StepsOfExactlyTheGapLimitAndAStampBackInTimeLeaveAPullWhole) {
  AnalysisFolder folder;
  std::vector<TelemetryRecord> records;
  // A full-load pull from 1500 rpm, 500 rpm a second, one record a second: the steps are exactly
  // the 1 s gap limit. 2000 rpm at 1 s, 5000 at 7 s.
  for (int i = 0; i <= 9; ++i) records.push_back(runningRecord(i, 1500.0F + 500.0F * i, 16.5F, 30));
  // A record stamped 0.4 s before the one ahead of it (4.6 s after 5 s), at the engine speed of
  // its own moment: it takes no time and breaks nothing.
  records.insert(records.begin() + 6, runningRecord(4.6, 3800, 16.5F, 30));
  writeLog(folder / "steps.zfl", records);
  const auto result = analyzeLogs({folder / "steps.zfl"});
  ASSERT_EQ(result.runs.size(), 1u);
  EXPECT_NEAR(result.runs[0].seconds, 6.0, 1e-3);
  EXPECT_EQ(result.runs[0].firstRecord, 1);
  EXPECT_EQ(result.runs[0].lastRecord, 8);
  EXPECT_NEAR(result.logs[0].seconds, 9.0, 1e-3);  // the clock's 9 s, not a step more
}

TEST(AccelerationRuns, ALogWithGpsReportsNoEngineSpeedPulls) {
  AnalysisFolder folder;
  std::vector<TelemetryRecord> records;
  for (int i = 0; i <= 40; ++i) {
    auto r = runningRecord(0.1 * i, 1500.0F + 100.0F * i, 16.5F, 30);
    r.vehicleSpeed = 50;  // steady, never from a standstill or through 60
    records.push_back(r);
  }
  writeLog(folder / "steady.zfl", records);
  const auto result = analyzeLogs({folder / "steady.zfl"});
  EXPECT_TRUE(result.logs[0].hasSpeed);
  EXPECT_TRUE(result.runs.empty());
}

TEST(RunComparison, BestAndMedianSideBySideWithTheDifferenceAndTooFewRunsSaid) {
  auto run = [](double from, double to, double seconds) {
    AccelerationRun r;
    r.kind = {RunSource::Speed, from, to};
    r.seconds = seconds;
    return r;
  };
  const std::vector<AccelerationRun> before = {run(0, 100, 12), run(0, 100, 10), run(0, 100, 11),
                                               run(60, 100, 5)};
  const std::vector<AccelerationRun> after = {run(0, 100, 10.5), run(0, 100, 9.5), run(0, 100, 10),
                                              run(0, 60, 4)};
  const auto rows = compareRuns(before, after);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kind.name(), "0-60");
  EXPECT_EQ(rows[1].kind.name(), "0-100");
  EXPECT_EQ(rows[2].kind.name(), "60-100");

  const auto& full = rows[1];
  EXPECT_EQ(full.beforeCount, 3u);
  EXPECT_EQ(full.afterCount, 3u);
  EXPECT_DOUBLE_EQ(*full.beforeBest, 10);
  EXPECT_DOUBLE_EQ(*full.beforeMedian, 11);
  EXPECT_DOUBLE_EQ(*full.afterBest, 9.5);
  EXPECT_DOUBLE_EQ(*full.afterMedian, 10);
  EXPECT_DOUBLE_EQ(*full.bestDifference, -0.5);
  EXPECT_DOUBLE_EQ(*full.medianDifference, -1);
  EXPECT_TRUE(full.enough);
  EXPECT_EQ(comparisonVerdict(full), "после изменения карты быстрее на 1.00 с");

  EXPECT_FALSE(rows[0].beforeBest);
  EXPECT_FALSE(rows[0].bestDifference);
  EXPECT_FALSE(rows[0].enough);
  EXPECT_EQ(comparisonVerdict(rows[0]), "нет заездов для сравнения");

  const auto slower = compareRuns({run(0, 60, 5)}, {run(0, 60, 5.25)});
  EXPECT_EQ(
      comparisonVerdict(slower[0]),
      "после изменения карты медленнее на 0.25 с (мало заездов, нужно не меньше трёх с каждой стороны)");
}

TEST(RunComparison, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
  EXPECT_FALSE(medianOf({}));
  EXPECT_DOUBLE_EQ(*medianOf({3}), 3);
  EXPECT_DOUBLE_EQ(*medianOf({4, 1, 3, 2}), 2.5);
}

}  // namespace
}  // namespace zelt
