/*
 * Checks the cursor helpers. One reads a record's calibrated advance from its characteristic, load
 * curve and engine speed. One takes the field-by-field difference of two cursor records. One finds
 * the stretches of consecutive records in a written log that fall in one map cell. The first two
 * work on records built in memory; cellMoments reads a file written to a temporary folder first.
 */
#include "analysis/log_cursor.h"

#include <gtest/gtest.h>

#include "analysis/analysis_test_support.h"

namespace zelt {
namespace {

TEST(LogCursor, TheMapsAdvanceAtARecordIsItsCellsCurveAtItsEngineSpeed) {
  CalibrationSet map;
  // Characteristic 2, load curve 5: 10 degrees plus one per rpm point.
  const int slot = CalibrationSet::slotOf(2, 5);
  // Point p of the curve holds 10 + p, so grid point 4 reads 14 and the midpoint between points 4
  // and 5 reads 14.5 when the advance is interpolated in engine speed.
  for (int p = 0; p < kGridPoints; ++p) map.setValue(slot, p, 10.0 + p);
  const auto grid = cellGridPoints(2);
  // The load of 5.5 must select curve 5, the one filled above, as the cell check below confirms.
  TelemetryRecord r = runningRecord(0, static_cast<float>(grid[4]), 5.5F, 30);
  r.flagByte = 2;  // characteristic 2
  ASSERT_TRUE(mapAdvanceAt(map, r).has_value());
  EXPECT_DOUBLE_EQ(*mapAdvanceAt(map, r), 14.0);
  // Half way between two points: half way between their values.
  r.engineSpeed = static_cast<float>((grid[4] + grid[5]) / 2);
  EXPECT_NEAR(*mapAdvanceAt(map, r), 14.5, 1e-3);
  const auto cell = cellOfRecord(r);
  ASSERT_TRUE(cell.has_value());
  // The point is taken from the result itself, so only characteristic and curve are checked; which
  // neighbour a halfway speed maps to is left open.
  EXPECT_EQ(*cell, (CellIndex{2, 5, cell->point}));
  // A stopped engine runs on no cell.
  r.modeByte = 0;
  EXPECT_FALSE(mapAdvanceAt(map, r).has_value());
  EXPECT_FALSE(cellOfRecord(r).has_value());
}

TEST(LogCursor, TheDifferenceIsTheSecondCursorLessTheFirst) {
  TelemetryRecord a = runningRecord(10, 2000, 5, 20);
  TelemetryRecord b = runningRecord(12.5, 3500, 5, 27.5);
  a.vehicleSpeed = 40;
  b.vehicleSpeed = 65;
  // Each field is b less a: 12.5 - 10 = 2.5 s, 3500 - 2000 = 1500 rpm, 65 - 40 = 25, 27.5 - 20 =
  // 7.5 degrees.
  const CursorDifference d = cursorDifference(a, b);
  EXPECT_NEAR(d.seconds, 2.5, 1e-4);
  EXPECT_DOUBLE_EQ(d.engineSpeed, 1500);
  EXPECT_DOUBLE_EQ(d.vehicleSpeed, 25);
  EXPECT_DOUBLE_EQ(d.advance, 7.5);
  // Swapping the arguments flips every sign.
  const CursorDifference back = cursorDifference(b, a);
  EXPECT_NEAR(back.seconds, -2.5, 1e-4);
  EXPECT_DOUBLE_EQ(back.engineSpeed, -1500);
}

TEST(LogCursor, TheMomentsOfACellAreTheStretchesOfRecordsThatRanOnIt) {
  AnalysisFolder folder;
  const auto grid = cellGridPoints(0);
  std::vector<TelemetryRecord> records;
  // Records 0-2 and 6-7 run at grid point 3 on load curve 4; the others elsewhere.
  for (int i = 0; i < 10; ++i) {
    const bool inCell = i < 3 || i == 6 || i == 7;
    // Records are 50 ms apart; out-of-cell records sit at grid point 10, far from point 3.
    records.push_back(runningRecord(i * 0.05, static_cast<float>(inCell ? grid[3] : grid[10]), 4.2F, 20));
  }
  writeLog(folder / "moments.zfl", records);
  std::vector<RecordSpan> spans;
  std::string error;
  ASSERT_TRUE(cellMoments(folder / "moments.zfl", CellIndex{0, 4, 3}, spans, error)) << error;
  // Spans are inclusive: {0, 2} covers records 0, 1 and 2.
  EXPECT_EQ(spans, (std::vector<RecordSpan>{{0, 2}, {6, 7}}));
  // spans still holds the two spans from before, so an empty result shows cellMoments replaces its
  // contents rather than appending.
  ASSERT_TRUE(cellMoments(folder / "moments.zfl", CellIndex{1, 4, 3}, spans, error));
  EXPECT_TRUE(spans.empty());
  // A missing file fails and leaves a message in error.
  EXPECT_FALSE(cellMoments(folder / "none.zfl", CellIndex{0, 4, 3}, spans, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zelt
