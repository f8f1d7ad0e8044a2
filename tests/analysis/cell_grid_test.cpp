/*
 * Tests the log analysis that sorts telemetry records into cells of characteristic, load curve and
 * rpm point, and the reports built from that grid. Each analysis test writes logs with the support
 * helpers into a temporary folder of its own and runs analyzeLogs on them. The checks cover
 * per-cell sums, time and map comparison, the stopped and cranking tallies, per-log errors,
 * progress and cancellation. The last test fills a CellGrid by hand to check the CSV and readout
 * text exactly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "analysis/cell_grid.h"
#include "analysis/grid_report.h"
#include "analysis/log_analysis.h"
#include "analysis_test_support.h"
#include "maps/axis_grids.h"

namespace zelt {
namespace {

// Ten records 0.1 s apart at 2441 rpm (point 12 of the rpm grid), load point 5.5 (load curve 5)
// on "Бензин 1", the advance alternating 20 and 22, the first two limited, the second with the
// rev limiter on.
std::vector<TelemetryRecord> oneCellRecords() {
  std::vector<TelemetryRecord> records;
  for (int i = 0; i < 10; ++i) {
    // Five advances of 20 and five of 22 give mean 21 and spread 1, the deviation about the mean.
    // Five coolant readings of 78 and five of 82 give mean 80 and spread 2.
    auto r = runningRecord(0.1 * i, 2441, 5.5F, i % 2 == 0 ? 20.0F : 22.0F);
    r.coolantTemperature = i < 5 ? 78.0F : 82.0F;
    // Two of the ten records have the error byte set, for an advance-limited share of 0.2.
    if (i < 2) r.errorByte = 1;
    // Only record 1 has bit 2 of the flag byte, for a rev-limited share of 0.1.
    if (i == 1) r.flagByte = 1u << 2;
    records.push_back(r);
  }
  return records;
}

TEST(CellGrid, ALogThatStaysInOneCellGivesThatCellsFigures) {
  AnalysisFolder folder;
  CalibrationSet map;
  // Every point of slot (0, 5) is 24°, so the map value is 24 whatever point the records fall on.
  for (int p = 0; p < kPointCount; ++p) map.setValue(CalibrationSet::slotOf(0, 5), p, 24.0);
  writeLog(folder / "one.zfl", oneCellRecords(), &map);

  const auto result = analyzeLogs({folder / "one.zfl"});
  ASSERT_EQ(result.logs.size(), 1u);
  EXPECT_EQ(result.logs[0].error, "");
  EXPECT_EQ(result.logs[0].records, 10);
  EXPECT_TRUE(result.logs[0].hasCalibration);

  const auto visited = result.grid.visitedCells();
  ASSERT_EQ(visited.size(), 1u);
  EXPECT_EQ(visited[0], (CellIndex{0, 5, 12}));
  const auto& s = result.grid.at(visited[0]);
  EXPECT_EQ(s.records, 10u);
  EXPECT_NEAR(s.seconds, 0.9, 1e-4);  // nine steps of 0.1 s; the last record has no next
  EXPECT_DOUBLE_EQ(s.meanAdvance(), 21.0);
  EXPECT_NEAR(s.advanceSpread(), 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(s.meanCoolant(), 80.0);
  EXPECT_NEAR(s.coolantSpread(), 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(s.advanceLimitedShare(), 0.2);
  EXPECT_DOUBLE_EQ(s.revLimitedShare(), 0.1);
  // The log's own map says 24°: the engine got 3° less.
  ASSERT_TRUE(s.hasMapValue());
  EXPECT_DOUBLE_EQ(s.meanMapValue(), 24.0);
  EXPECT_DOUBLE_EQ(s.meanDeviation(), -3.0);
  EXPECT_EQ(result.grid.stopped.records, 0u);

  // The threshold is on the size of the mean deviation: |−3| passes 2.0 but not 3.5. The third
  // argument, 11, is a minimum record count that the 10 records miss.
  EXPECT_EQ(deviatingCells(result.grid, 2.0).size(), 1u);
  EXPECT_TRUE(deviatingCells(result.grid, 3.5).empty());
  EXPECT_TRUE(deviatingCells(result.grid, 2.0, 11).empty());  // too few records
}

TEST(CellGrid, ALogWithoutItsOwnMapIsComparedWithTheMapGivenOrNotAtAll) {
  AnalysisFolder folder;
  writeLog(folder / "bare.zfl", oneCellRecords());
  const auto bare = analyzeLogs({folder / "bare.zfl"});
  // With no map in the log or in the options, a cell has neither map value nor deviation, so even
  // threshold 0 finds nothing.
  EXPECT_FALSE(bare.grid.at(0, 5, 12).hasMapValue());
  EXPECT_TRUE(deviatingCells(bare.grid, 0.0).empty());

  CalibrationSet map;
  map.setValue(CalibrationSet::slotOf(0, 5), 12, 21.5);
  AnalysisOptions options;
  options.map = &map;
  const auto compared = analyzeLogs({folder / "bare.zfl"}, options);
  // Only point 12 of slot (0, 5) is set, to 21.5; against the mean advance of 21 this gives −0.5.
  EXPECT_DOUBLE_EQ(compared.grid.at(0, 5, 12).meanDeviation(), -0.5);
}

TEST(CellGrid, RecordsFallOnTheNearestRpmPointOfTheirCharacteristicAndLoadCurve) {
  struct Case {
    float rpm;
    int point;
  };
  // Speeds below the first point or above the last clamp to points 0 and 26. Load point 16.9375
  // falls on curve 16, and flag byte 2 picks characteristic 2.
  const std::vector<Case> cases = {
      {100, 0},      {610, 0},    {630, 0},   // 630 is nearer 610 than 651
      {631, 1},      {1000, 6},   {1100, 7},  // 977 and 1085
      {2522.5F, 12},                          // halfway between 2441 and 2604: the lower
      {19531, 26},   {30000, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rpm);
    AnalysisSample s;
    s.modeByte = 3;
    s.flagByte = 2;  // "Бензин 2"
    s.loadPoint = 16.9375F;
    s.engineSpeed = c.rpm;
    const auto cell = cellOf(s);
    ASSERT_TRUE(cell);
    EXPECT_EQ(*cell, (CellIndex{2, 16, c.point}));
  }
  AnalysisSample idle;
  idle.modeByte = 2;
  idle.engineSpeed = 850;  // 833 on the idle curve's grid
  // Mode 2 puts the record on the idle characteristic, load curve 1, on the idle curve's own rpm
  // grid.
  EXPECT_EQ(cellOf(idle), (CellIndex{kIdleCharacteristic, 1, 9}));
  AnalysisSample stopped, cranking, unknown;
  cranking.modeByte = 1;
  unknown.modeByte = 7;
  // A default sample, mode 1 and mode 7 give no cell; the analysis tallies such records apart.
  EXPECT_FALSE(cellOf(stopped));
  EXPECT_FALSE(cellOf(cranking));
  EXPECT_FALSE(cellOf(unknown));
  // The high nibble of the mode byte is no part of the work mode.
  AnalysisSample high = idle;
  // 0x32 has low nibble 2, so it is still idle.
  high.modeByte = 0x32;
  EXPECT_EQ(cellOf(high), (CellIndex{kIdleCharacteristic, 1, 9}));
}

TEST(CellGrid, TimeIsTheClocksAsItMovesOnNotTheSumOfSteps) {
  struct Case {
    const char* what;
    std::vector<double> stamps;
    double seconds;
  };
  // In the second case, 0→0.5 adds 0.5, the 1.1 s step is over the limit and adds nothing, and
  // 1.6→2.1 adds 0.5. In the third, 0→0.5 adds 0.5 and 0.5→0.3 adds nothing. Then 0.3→0.6 adds
  // only the 0.1 past 0.5, and 0.6→1.0 adds 0.4.
  const Case cases[] = {
      {"steps of exactly the 1 s gap limit count", {0, 1, 2, 3}, 3},
      {"a step over it does not", {0, 0.5, 1.6, 2.1}, 1.0},
      {"a stamp back in time counts nothing, nor the clock until it is passed", {0, 0.5, 0.3, 0.6, 1.0}, 1.0},
      {"a clock set back by more than the limit starts afresh", {0, 0.5, -3, -2.5}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisFolder folder;
    std::vector<TelemetryRecord> records;
    for (double t : c.stamps) records.push_back(runningRecord(t, 2441, 5.5F, 20));
    writeLog(folder / "clock.zfl", records);
    const auto result = analyzeLogs({folder / "clock.zfl"});
    // Log, cell and grid total must agree, since every record falls in cell (0, 5, 12).
    EXPECT_NEAR(result.logs[0].seconds, c.seconds, 1e-3);
    EXPECT_NEAR(result.grid.at(0, 5, 12).seconds, c.seconds, 1e-3);
    EXPECT_NEAR(result.grid.totalSeconds(), c.seconds, 1e-3);
  }
}

TEST(CellGrid, AnRpmSweepVisitsEveryPointOnceAndCountsStopAndStartApart) {
  AnalysisFolder folder;
  CalibrationSet map;
  // Load curve 3 of "Газ 1": the value at point p is p degrees.
  for (int p = 0; p < kPointCount; ++p) map.setValue(CalibrationSet::slotOf(1, 3), p, p);
  std::vector<TelemetryRecord> records;
  double t = 0;
  // Each stamped record comes 0.05 s after the one before, so every record except the last adds
  // 0.05 s to its cell or tally.
  auto stamp = [&](TelemetryRecord r) {
    r.timestamp = kDay + t / 86400.0;
    t += 0.05;
    records.push_back(r);
  };
  TelemetryRecord stop;
  stamp(stop);  // stopped: 0.05 s
  TelemetryRecord crank;
  crank.modeByte = 1;
  crank.engineSpeed = 250;
  stamp(crank);  // cranking: 0.05 s
  stamp(crank);
  for (int p = 0; p < kPointCount; ++p) {
    // Each speed is exactly a grid point, and the advance p + 1 is one degree over the map's p;
    // load 3.2 falls on curve 3.
    auto r = runningRecord(0, static_cast<float>(kRpmGridA[static_cast<std::size_t>(p)]), 3.2F, p + 1.0F);
    r.flagByte = 1;  // "Газ 1"
    stamp(r);
  }
  // 2522.5 rpm is midway between points 12 and 13 and goes to the lower one; as the last record it
  // adds no time.
  auto between = runningRecord(0, 2522.5F, 3.0F, 10.0F);
  between.flagByte = 1;
  stamp(between);
  writeLog(folder / "sweep.zfl", records, &map);

  const auto result = analyzeLogs({folder / "sweep.zfl"});
  EXPECT_EQ(result.grid.stopped.records, 1u);
  EXPECT_NEAR(result.grid.stopped.seconds, 0.05, 1e-4);
  EXPECT_EQ(result.grid.cranking.records, 2u);
  EXPECT_NEAR(result.grid.cranking.seconds, 0.1, 1e-4);
  // The 27 visited cells are all the points of (1, 3); the stopped and cranking records stay
  // outside the grid.
  ASSERT_EQ(result.grid.visitedCells().size(), 27u);
  for (int p = 0; p < kPointCount; ++p) {
    SCOPED_TRACE(p);
    const auto& s = result.grid.at(1, 3, p);
    EXPECT_EQ(s.records, p == 12 ? 2u : 1u);
    EXPECT_NEAR(s.seconds, 0.05, 1e-4);  // at point 12 the last record adds none
    if (p != 12) {
      EXPECT_DOUBLE_EQ(s.meanAdvance(), p + 1.0);
      EXPECT_DOUBLE_EQ(s.meanDeviation(), 1.0);  // one degree above the map everywhere
    }
  }
  // At 2522.5 rpm the map gives 12.5° between its points 12 and 13; the engine got 10°.
  // With the record at 2441 (13° applied, 12° on the map) the cell's mean deviation is −0.75.
  const auto& mixed = result.grid.at(1, 3, 12);
  EXPECT_DOUBLE_EQ(mixed.meanMapValue(), (12.0 + 12.5) / 2);
  EXPECT_DOUBLE_EQ(mixed.meanDeviation(), (1.0 - 2.5) / 2);
  // 1 + 2 + 27 + 1 = 31 records and 0.05 × 30 = 1.5 s: stopped and cranking records count in the
  // totals too.
  EXPECT_EQ(result.grid.totalRecords(), records.size());
  EXPECT_NEAR(result.grid.totalSeconds(), 0.05 * (records.size() - 1), 1e-4);
}

TEST(CellGrid, AGapInTheRecordsAddsNoTime) {
  AnalysisFolder folder;
  std::vector<TelemetryRecord> records = {runningRecord(0, 2441, 5, 20), runningRecord(0.5, 2441, 5, 20),
                                          runningRecord(30, 2441, 5, 20), runningRecord(30.2, 2441, 5, 20)};
  writeLog(folder / "gap.zfl", records);
  const auto result = analyzeLogs({folder / "gap.zfl"});
  // Steps of 0.5 and 0.2 s count, while the 29.5 s jump is over the gap limit and adds nothing:
  // 0.7 s.
  EXPECT_NEAR(result.grid.at(0, 5, 12).seconds, 0.7, 1e-4);
  EXPECT_NEAR(result.logs[0].seconds, 0.7, 1e-4);
}

TEST(CellGrid, SeveralLogsAddUpAndABadOneIsListedWithoutStoppingTheOthers) {
  AnalysisFolder folder;
  writeLog(folder / "a.zfl", oneCellRecords());
  writeLog(folder / "b.zfl", oneCellRecords());
  {
    std::FILE* f = std::fopen((folder / "bad.zfl").c_str(), "wb");
    // fputs stops at the embedded NUL, so the file holds 7 bytes, and those count toward the
    // progress total.
    std::fputs("ZTFL007\0", f);
    std::fclose(f);
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  // Default options and no cancel flag; the callback keeps each (done, total) pair it is given.
  const auto result = analyzeLogs(
      {folder / "a.zfl", folder / "bad.zfl", folder / "missing.zfl", folder / "b.zfl"}, {}, nullptr,
      [&](std::uint64_t done, std::uint64_t total) { progress.emplace_back(done, total); });
  ASSERT_EQ(result.logs.size(), 4u);
  EXPECT_EQ(result.logs[1].error, "Формат данных не соответствует версии программы.");
  EXPECT_NE(result.logs[2].error.find("Не удается открыть файл"), std::string::npos);
  EXPECT_EQ(result.logs[3].error, "");
  // The two good logs add up in the same cell: 20 records and 2 × 0.9 s.
  EXPECT_EQ(result.grid.at(0, 5, 12).records, 20u);
  EXPECT_NEAR(result.grid.at(0, 5, 12).seconds, 1.8, 1e-4);
  ASSERT_FALSE(progress.empty());
  // A written ten-record log takes 7 + 1 + 10 × 104 = 1048 bytes. The total of 2 × 1048 + 7 = 2103
  // includes the bad file's 7 bytes and nothing for the missing one.
  const std::uint64_t logBytes = 7 + 1 + 10 * 104;
  EXPECT_EQ(progress.back().first, progress.back().second);
  EXPECT_EQ(progress.back().second, 2 * logBytes + 7);
}

TEST(CellGrid, ACancelledAnalysisSaysSo) {
  AnalysisFolder folder;
  writeLog(folder / "a.zfl", oneCellRecords());
  // The flag is already set when the call starts, so no record gets into the grid.
  std::atomic<bool> cancel{true};
  const auto result = analyzeLogs({folder / "a.zfl"}, {}, &cancel);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.grid.totalRecords(), 0u);
}

TEST(CellGrid, DamagedValuesInARecordNeitherCrashNorStretchTheTime) {
  AnalysisFolder folder;
  // Infinite advance with 1e30 rpm and load lands in the top cell (0, 16, 26). NaN rpm with −1e30
  // load lands at the bottom, (0, 1, 0).
  auto huge = runningRecord(0, 1e30F, 1e30F, std::numeric_limits<float>::infinity());
  auto nan = runningRecord(0.1, std::numeric_limits<float>::quiet_NaN(), -1e30F, 20);
  nan.timestamp = std::numeric_limits<double>::quiet_NaN();
  auto after = runningRecord(0.2, 2441, 5, 20);
  writeLog(folder / "damaged.zfl", {huge, nan, after});
  const auto result = analyzeLogs({folder / "damaged.zfl"});
  EXPECT_EQ(result.grid.at(0, 16, 26).records, 1u);  // load and speed held at the top
  EXPECT_EQ(result.grid.at(0, 1, 0).records, 1u);    // and at the bottom
  EXPECT_EQ(result.grid.at(0, 5, 12).records, 1u);
  EXPECT_DOUBLE_EQ(result.grid.totalSeconds(), 0.0);  // no time across a timestamp that is no number
  EXPECT_FALSE(cellGridCsv(result.grid).empty());
  // The printed form of 1e300 begins "1e+30", so it is written in exponent form rather than as
  // hundreds of digits.
  EXPECT_EQ(analysisNumber(1e300).substr(0, 5), "1e+30");
}

TEST(GridReport, CsvHasOneLinePerVisitedCellAndTheRecordsApart) {
  CellGrid grid;
  auto& c = grid.at({0, 5, 12});
  c.records = 4;
  c.seconds = 0.5;
  // Sums are kept raw: two records at 20 and two at 22 give sum 84 and squares 1768, hence mean 21
  // and spread 1.
  c.advanceSum = 4 * 21.0;
  c.advanceSquares = 2 * 20.0 * 20.0 + 2 * 22.0 * 22.0;
  c.coolantSum = 4 * 80.0;
  c.coolantSquares = 4 * 80.0 * 80.0;
  // One advance-limited record of four gives the share 0.25.
  c.advanceLimited = 1;
  c.mapRecords = 4;
  c.mapSum = 4 * 24.0;
  c.deviationSum = 4 * -3.0;
  auto& idle = grid.at({kIdleCharacteristic, 1, 9});
  idle.records = 2;
  idle.seconds = 0.25;
  idle.advanceSum = 2 * 8.5;
  idle.advanceSquares = 2 * 8.5 * 8.5;
  idle.coolantSum = 2 * 50.0;
  idle.coolantSquares = 2 * 2500.0;
  // Three stopped records over 1.5 s, outside the cell lines.
  grid.stopped = {3, 1.5};
  // Visited cells come first, then Стоп, Пуск and Другие режимы always, even at zero. A cell with
  // no map records leaves map_advance and deviation empty.
  EXPECT_EQ(cellGridCsv(grid),
            "characteristic,characteristic_name,rpm,load_curve,records,seconds,mean_advance,advance_spread,"
            "mean_coolant,coolant_spread,advance_limited_share,rev_limiter_share,map_advance,deviation\n"
            "0,Бензин 1,2441,5,4,0.5,21,1,80,0,0.25,0,24,-3\n"
            "5,Холостой ход,833,1,2,0.25,8.5,0,50,0,0,0,,\n"
            "-1,Стоп,0,0,3,1.5,,,,,,,,\n"
            "-1,Пуск,0,0,0,0,,,,,,,,\n"
            "-1,Другие режимы,0,0,0,0,,,,,,,,\n");
  // The time share 22.2 % is 0.5 s of the grid's 2.25 s (0.5 + 0.25 + 1.5), so stopped time counts
  // in the whole.
  EXPECT_EQ(cellReadout(grid, {0, 5, 12}),
            "Бензин 1, Расход №5, 2441 об/мин: записей 4, время 0.5 с (22.2 %), УОЗ 21 ± 1°, по карте 24° "
            "(-3°), ОЖ 80 °C, ограничение УОЗ 25 %, ограничение оборотов 0 %");
  EXPECT_EQ(cellReadout(grid, {0, 6, 12}), "Бензин 1, Расход №6, 2441 об/мин: не посещалась");
  // The idle readout names no load curve, and point 0 of the idle grid is 476 rpm.
  EXPECT_EQ(cellReadout(grid, {kIdleCharacteristic, 1, 0}), "Холостой ход, 476 об/мин: не посещалась");
}

}  // namespace
}  // namespace zelt
