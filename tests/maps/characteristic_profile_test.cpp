/*
 * Checks the fixed description each characteristic gets from characteristicProfile: its axis grid,
 * point count, value limits, chart margins, colour, axis titles and scale, and how hidden top
 * points shorten the load characteristics. It also pins sample points of the grid tables, the
 * Range clamp on single values and on calibration points, and the menu item texts. Each profile is
 * built fresh by characteristicProfile(characteristic, hiddenTopPoints), and the chart ranges and
 * clamps are read from that object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "maps/characteristic_profile.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

TEST(CharacteristicProfile, EachCharacteristicHasItsGridLimitsColourAndTitles) {
  // One row per characteristic number, with everything its profile must report when no top points
  // are hidden.
  struct Case {
    int characteristic;
    AxisGrid grid;
    int points;
    double yMin, yMax, below, above;
    RgbColor colour;
    std::string_view xTitle, yTitle;
    bool logarithmic;
  };
  // Characteristics 0 and 3 share one row of values, and 4 and 5 differ only in yMax and colour.
  // The table does not list 1 and 2.
  const Case cases[] = {
      {0, AxisGrid::RpmA, 27, 0, 60, 30, 200, {0, 0, 255}, "Обороты(об/мин)", "УОЗ(ПКВ)", true},
      {3, AxisGrid::RpmA, 27, 0, 60, 30, 200, {0, 0, 255}, "Обороты(об/мин)", "УОЗ(ПКВ)", true},
      {4, AxisGrid::RpmB, 18, 0, 60, 12, 60, {0, 128, 0}, "Обороты(об/мин)", "УОЗ(ПКВ)", true},
      {5, AxisGrid::RpmB, 18, 0, 35, 12, 60, {255, 0, 255}, "Обороты(об/мин)", "УОЗ(ПКВ)", true},
      {6, AxisGrid::Temperature, 16, -30, 30, 2, 2, {0, 0, 0}, "Температура(гр. С)", "УОЗ(ПКВ)", false},
      {7, AxisGrid::Voltage, 16, 1, 50, 250, 250, {255, 0, 0}, "Напряжение(mВ)", "Время(мс)", false},
  };
  for (const auto& c : cases) {
    const CharacteristicProfile p = characteristicProfile(c.characteristic, 0);
    EXPECT_EQ(p.grid, c.grid) << c.characteristic;
    EXPECT_EQ(p.pointCount, c.points) << c.characteristic;
    EXPECT_EQ(p.yMin, c.yMin) << c.characteristic;
    EXPECT_EQ(p.yMax, c.yMax) << c.characteristic;
    // Every characteristic edits in steps of half a unit.
    EXPECT_EQ(p.step, 0.5) << c.characteristic;
    EXPECT_EQ(p.xMarginBelow, c.below) << c.characteristic;
    EXPECT_EQ(p.xMarginAbove, c.above) << c.characteristic;
    EXPECT_EQ(p.colour, c.colour) << c.characteristic;
    EXPECT_EQ(p.xTitle, c.xTitle) << c.characteristic;
    EXPECT_EQ(p.yTitle, c.yTitle) << c.characteristic;
    EXPECT_EQ(p.logarithmic, c.logarithmic) << c.characteristic;
  }
}

TEST(CharacteristicProfile, HiddenTopPointsShortenOnlyTheLoadCharacteristics) {
  // 27 RPM points minus 5 hidden ones leaves 22, so index 21 is the last point used. The chart
  // then ends at that point plus the 200 upper margin and starts at 610 minus the 30 lower margin.
  const CharacteristicProfile five = characteristicProfile(2, 5);
  EXPECT_EQ(five.pointCount, 22);
  EXPECT_EQ(five.gridPoints()[21], 5580);  // the last point in use
  EXPECT_EQ(five.chartXMax(), 5580 + 200);
  EXPECT_EQ(five.chartXMin(), 610 - 30);
  // Hidden points leave the start (18) and temperature (16) characteristics at their full count.
  EXPECT_EQ(characteristicProfile(4, 5).pointCount, 18);
  EXPECT_EQ(characteristicProfile(6, 5).pointCount, 16);
}

TEST(CharacteristicProfile, ChartRangesWidenTheLimitsAndTheGrid) {
  // The Y limits −30…30 widen by 3 on each side. X runs from the first grid point −30 minus the
  // margin of 2 to 122, so the last temperature point is 120.
  const CharacteristicProfile temperature = characteristicProfile(6, 0);
  EXPECT_EQ(temperature.chartYMin(), -33);
  EXPECT_EQ(temperature.chartYMax(), 33);
  EXPECT_EQ(temperature.chartXMin(), -32);
  EXPECT_EQ(temperature.chartXMax(), 122);
  // The voltage grid widens by its 250 margin on each side: 5000 − 250 = 4750 and 20000 + 250 =
  // 20250.
  const CharacteristicProfile dwell = characteristicProfile(7, 0);
  EXPECT_EQ(dwell.chartXMin(), 4750);
  EXPECT_EQ(dwell.chartXMax(), 20250);
}

TEST(CharacteristicProfile, GridsHoldTheirFixedPoints) {
  EXPECT_EQ(kRpmGridA.front(), 610);
  EXPECT_EQ(kRpmGridA[13], 2604);
  EXPECT_EQ(kRpmGridA.back(), 19531);
  EXPECT_EQ(kRpmGridB.front(), 476);
  EXPECT_EQ(kRpmGridB.back(), 2500);
  EXPECT_EQ(kTemperatureGrid[3], 0);
  EXPECT_EQ(kVoltageGrid[11], 16000);
  EXPECT_EQ(kForeignRpmGrid[8], 2310);
  EXPECT_EQ(kForeignIdleGrid.back(), 800);
}

// Range clamps into [yMin, yMax] of the profile. NaN falls to yMin and +infinity falls to yMax.
TEST(RangeClamp, BringsValuesIntoTheProfileLimits) {
  const CharacteristicProfile idle = characteristicProfile(5, 0);
  const CharacteristicProfile temperature = characteristicProfile(6, 0);
  EXPECT_EQ(Range(idle, 40.0), 35.0);
  EXPECT_EQ(Range(idle, -1.0), 0.0);
  EXPECT_EQ(Range(idle, 12.5), 12.5);
  EXPECT_EQ(Range(temperature, -31.0), -30.0);
  EXPECT_EQ(Range(temperature, std::numeric_limits<double>::quiet_NaN()), -30.0);
  EXPECT_EQ(Range(idle, std::numeric_limits<double>::infinity()), 35.0);

  // The overload that takes a set, slot and point clamps only that one point in place. Point 27 is
  // past the 27 points (0…26), so that call changes nothing.
  CalibrationSet set;
  set.setValue(kIdleSlot, 3, 50.0);
  set.setValue(kIdleSlot, 4, 50.0);
  Range(idle, set, kIdleSlot, 3);
  Range(idle, set, kIdleSlot, 27);  // ignored
  EXPECT_EQ(set.value(kIdleSlot, 3), 35.0);
  EXPECT_EQ(set.value(kIdleSlot, 4), 50.0);
}

// The item texts keep their trailing spaces, so comparisons must use the padded forms.
TEST(CharacteristicItems, CarryTheirTrailingSpaces) {
  const std::string_view expected[] = {
      "Бензин 1         ", "Газ 1               ", "Бензин 2         ", "Газ 2               ",
      "Пусковая        ",  "Холостой ход    ",     "Температура    ",   "Накопление     ",
  };
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(kCharacteristicItems[i], expected[i]) << i;
  }
}

}  // namespace
}  // namespace zelt
