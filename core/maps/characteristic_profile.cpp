/*
 * Builds a characteristic's display profile (x grid, shown point count, y limits, x margins,
 * colour, axis titles) and clamps curve values into its y range. characteristicProfile starts from
 * defaults shared with the load curves and overrides them per characteristic. The Range overloads
 * use only yMin and yMax, one on a bare value and one on a stored set position.
 */
#include "maps/characteristic_profile.h"

#include <algorithm>
#include <cmath>

#include "text/maps_texts.h"

namespace zelt {
namespace {

constexpr RgbColor kBlue{0, 0, 255};
constexpr RgbColor kGreen{0, 128, 0};
constexpr RgbColor kFuchsia{255, 0, 255};
constexpr RgbColor kBlack{0, 0, 0};
constexpr RgbColor kRed{255, 0, 0};

}  // namespace

double CharacteristicProfile::chartXMin() const {
  const auto points = gridPoints();
  return points.front() - xMarginBelow;
}

double CharacteristicProfile::chartXMax() const {
  const auto points = gridPoints();
  // The point count is clamped to the grid, so zero or too many points cannot index past the
  // table; e.g. 25 points on RPM grid A end at 9766 + 200.
  const auto last = static_cast<std::size_t>(std::clamp(pointCount, 1, static_cast<int>(points.size())) - 1);
  return points[last] + xMarginAbove;
}

CharacteristicProfile characteristicProfile(int characteristic, int hiddenTopPoints) {
  // Out-of-range numbers are clamped rather than rejected, so −1 shows characteristic 0 and 9
  // shows 7.
  characteristic = std::clamp(characteristic, 0, kCharacteristicCount - 1);
  hiddenTopPoints = std::clamp(hiddenTopPoints, 0, kMaxHiddenTopPoints);
  CharacteristicProfile p;
  p.step = 0.5;
  p.xTitle = kRpmAxisTitle;
  p.yTitle = kAdvanceAxisTitle;
  p.logarithmic = true;
  switch (characteristic) {
    case 4:
    case 5:
      p.grid = AxisGrid::RpmB;
      p.pointCount = 18;
      p.yMax = characteristic == 4 ? 60 : 35;
      p.xMarginBelow = 12;
      p.xMarginAbove = 60;
      p.colour = characteristic == 4 ? kGreen : kFuchsia;
      break;
    case 6:
      p.grid = AxisGrid::Temperature;
      p.pointCount = 16;
      p.yMin = -30;
      p.yMax = 30;
      p.xMarginBelow = 2;
      p.xMarginAbove = 2;
      p.colour = kBlack;
      p.xTitle = kTemperatureAxisTitle;
      p.logarithmic = false;
      break;
    case 7:
      p.grid = AxisGrid::Voltage;
      p.pointCount = 16;
      p.yMin = 1;
      p.yMax = 50;
      p.xMarginBelow = 250;
      p.xMarginAbove = 250;
      p.colour = kRed;
      p.xTitle = kVoltageAxisTitle;
      p.yTitle = kDwellAxisTitle;
      p.logarithmic = false;
      break;
    default:
      p.grid = AxisGrid::RpmA;
      // Characteristics 0..3 share grid A; 3 hidden top points leave 24.
      p.pointCount = kPointCount - hiddenTopPoints;
      p.yMax = 60;
      p.xMarginBelow = 30;
      p.xMarginAbove = 200;
      p.colour = kBlue;
      break;
  }
  return p;
}

double Range(const CharacteristicProfile& profile, double value) {
  // NaN goes to yMin; for characteristic 6, a value of 45 becomes 30.
  if (std::isnan(value) || value < profile.yMin) {
    value = profile.yMin;
  }
  if (value > profile.yMax) {
    value = profile.yMax;
  }
  return value;
}

void Range(const CharacteristicProfile& profile, CalibrationSet& set, int slot, int position) {
  // Bounds are checked here as well, so an invalid slot or position is neither read nor written.
  if (slot < 0 || slot >= kSlotCount || position < 0 || position >= kPointCount) {
    return;
  }
  set.setValue(slot, position, Range(profile, set.value(slot, position)));
}

}  // namespace zelt
