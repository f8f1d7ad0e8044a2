/*
 * Covers linear interpolation over an X grid, the copy of a foreign curve onto this program's
 * grids with truncation to half degrees, and the dwell presets. Line_interpolate takes a grid, a
 * value array and a count. UOZInterpolateFromOther resamples a SourceCurve at each target grid
 * point into one slot of a CalibrationSet. applyDwellPreset overwrites the first sixteen points of
 * the dwell slot.
 */
#include <gtest/gtest.h>

#include <limits>

#include "maps/axis_grids.h"
#include "maps/curve_interpolation.h"
#include "maps/dwell_presets.h"

namespace zelt {
namespace {

// Values 10, 11, 12, … over the foreign RPM grid 600, 720, 840, …, 7500.
constexpr std::array<double, 16> kRising = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};

TEST(LineInterpolate, FollowsTheForeignRpmGrid) {
  struct Case {
    double x;
    double expected;
  };
  // Below the first grid point the result is 0, not the first value. Above the last point the
  // result is the last value.
  const Case cases[] = {
      {610, 10 + 10.0 / 120},  // between 600 and 720
      {600, 10},               // on the first point
      {500, 0},                // below the first point
      {19531, 25},             // above the last point: the last value
      {7500, 25},
      {780, 11.5},
      {840, 12},
  };
  // For example, 780 lies halfway between 720 (value 11) and 840 (value 12), so the result is
  // 11.5.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Line_interpolate(kForeignRpmGrid, kRising, 16, c.x), c.expected) << c.x;
  }
}

TEST(LineInterpolate, UsesOnlyTheGivenCountOfPoints) {
  // With count 2 only 600 and 720 are used, so 1000 is past the end and gives the second value,
  // 11. A count above 16 acts like 16, and count 0 gives 0.
  EXPECT_DOUBLE_EQ(Line_interpolate(kForeignRpmGrid, kRising, 2, 1000), 11);
  EXPECT_DOUBLE_EQ(Line_interpolate(kForeignRpmGrid, kRising, 100, 20000), 25);
  EXPECT_DOUBLE_EQ(Line_interpolate(kForeignRpmGrid, kRising, 0, 700), 0);
  // With only three values, 5000 is past the last usable point and gives that point's value, 12.
  EXPECT_DOUBLE_EQ(Line_interpolate(kForeignRpmGrid, std::span<const double>(kRising).first(3), 16, 5000),
                   12);
}

TEST(UOZInterpolateFromOther, TruncatesToHalfDegreesOverTheTargetGrid) {
  // xTables[0] is picked by the table argument 0 in the call below.
  SourceCurve source;
  source.xTables[0] = kForeignRpmGrid;
  source.xTables[1] = kForeignIdleGrid;
  source.values = kRising;
  CalibrationSet set;
  // Point 26 holds a marker value so the test can show that a count of 26 stops before it.
  set.setValue(5, 26, 99.0);
  UOZInterpolateFromOther(set, source, 5, 0, kRpmGridA, 26);
  // 610: 10.083 → 10.0; 651: 10.425 → 10.0; 698: 10.817 → 10.5; 751: 11.258 → 11.0.
  EXPECT_EQ(set.value(5, 0), 10.0);
  EXPECT_EQ(set.value(5, 1), 10.0);
  EXPECT_EQ(set.value(5, 2), 10.5);
  EXPECT_EQ(set.value(5, 3), 11.0);
  EXPECT_EQ(set.value(5, 23), 25.0);  // 7813 rpm, above the source grid
  EXPECT_EQ(set.value(5, 26), 99.0);  // beyond count
}

TEST(UOZInterpolateFromOther, NegativeValuesBecomeZeroNeverMinusAHalf) {
  SourceCurve source;
  // Table 1 is the foreign idle grid. The -0.3 values would truncate to -0.5 if they were not
  // raised to zero first.
  source.xTables[1] = kForeignIdleGrid;
  source.values.fill(-0.3);
  source.values[15] = -7.0;
  source.values[7] = std::numeric_limits<double>::quiet_NaN();  // 480 rpm: 476 and 500 use it
  CalibrationSet set;
  // Every point starts at 5 so that the one point left untouched, index 18, can be seen.
  for (int k = 0; k < 27; ++k) set.setValue(kIdleSlot, k, 5.0);
  UOZInterpolateFromOther(set, source, kIdleSlot, 1, kRpmGridB, 18);
  for (int k = 0; k < 18; ++k) {
    // The NaN neighbours and the -7 value also end as 0.
    EXPECT_EQ(set.value(kIdleSlot, k), 0.0) << k;
  }
  EXPECT_EQ(set.value(kIdleSlot, 18), 5.0);
}

TEST(UOZInterpolateFromOther, UnknownTableOrSlotAndExcessCountAreHarmless) {
  SourceCurve source;
  source.values.fill(10);
  source.xTables[0] = kForeignRpmGrid;
  CalibrationSet set;
  // Table 2 has no grid and slot 209 is not a valid slot, so neither call writes anything.
  UOZInterpolateFromOther(set, source, 0, 2, kRpmGridA, 27);
  UOZInterpolateFromOther(set, source, 209, 0, kRpmGridA, 27);
  EXPECT_EQ(set, CalibrationSet{});
  // The count is capped at the target grid's 18 points, so point 18 keeps its default 0.
  UOZInterpolateFromOther(set, source, 0, 0, kRpmGridB, 27);  // only 18 grid points exist
  EXPECT_EQ(set.value(0, 17), 10.0);
  EXPECT_EQ(set.value(0, 18), 0.0);
}

TEST(DwellPresets, WriteSixteenPointsAndManualChangesNothing) {
  CalibrationSet set;
  // Point 16 lies past the sixteen points a preset writes, and point 0 differs from both presets.
  set.setValue(kDwellSlot, 16, 4.5);
  set.setValue(kDwellSlot, 0, 9.0);
  const CalibrationSet before = set;
  // Manual returns false and leaves the set exactly as it was.
  EXPECT_FALSE(applyDwellPreset(set, DwellChoice::Manual));
  EXPECT_EQ(set, before);

  EXPECT_TRUE(applyDwellPreset(set, DwellChoice::Module));
  EXPECT_EQ(set.value(kDwellSlot, 0), 17.0);  // 5000 mV
  EXPECT_EQ(set.value(kDwellSlot, 7), 3.5);
  EXPECT_EQ(set.value(kDwellSlot, 11), 2.0);  // 16000 mV on
  EXPECT_EQ(set.value(kDwellSlot, 15), 2.0);
  EXPECT_EQ(set.value(kDwellSlot, 16), 4.5);  // untouched

  EXPECT_TRUE(applyDwellPreset(set, DwellChoice::Switch));
  EXPECT_EQ(set.value(kDwellSlot, 0), 30.0);
  EXPECT_EQ(set.value(kDwellSlot, 10), 8.5);
  EXPECT_EQ(set.value(kDwellSlot, 15), 7.0);
}

}  // namespace
}  // namespace zelt
