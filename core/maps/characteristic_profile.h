#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "maps/axis_grids.h"
#include "maps/calibration_set.h"

namespace zelt {

inline constexpr int kCharacteristicCount = 8;
inline constexpr int kLoadCharacteristicCount = 4;  // "Бензин 1", "Газ 1", "Бензин 2", "Газ 2"
inline constexpr int kLoadCurvesPerCharacteristic = 16;
inline constexpr int kMaxHiddenTopPoints = 5;

struct RgbColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const RgbColor&) const = default;
};

// What the editor, the bulk operations and the chart need to know about one characteristic.
struct CharacteristicProfile {
  AxisGrid grid = AxisGrid::RpmA;
  int pointCount = 0;  // positions in use, from position 0
  double yMin = 0;
  double yMax = 0;
  double step = 0;
  double xMarginBelow = 0;
  double xMarginAbove = 0;
  RgbColor colour;
  std::string_view xTitle;
  std::string_view yTitle;
  bool logarithmic = false;

  // The whole axis grid; only the first pointCount points are in use.
  [[nodiscard]] std::span<const double> gridPoints() const { return axisGridPoints(grid); }
  [[nodiscard]] double chartYMin() const { return yMin - 3; }
  [[nodiscard]] double chartYMax() const { return yMax + 3; }
  [[nodiscard]] double chartXMin() const;
  [[nodiscard]] double chartXMax() const;
};

[[nodiscard]] constexpr bool isLoadCharacteristic(int characteristic) {
  return characteristic >= 0 && characteristic < kLoadCharacteristicCount;
}

// The hidden top points (0..5, the index of the chosen highest visible engine speed) shorten
// only the load characteristics. Arguments outside their ranges are brought to the nearest end.
[[nodiscard]] CharacteristicProfile characteristicProfile(int characteristic, int hiddenTopPoints);

// Clamps into [yMin, yMax]: below yMin first, then above yMax. A value that is not a number
// becomes yMin, so that a damaged file cannot leave an uneditable point behind.
[[nodiscard]] double Range(const CharacteristicProfile& profile, double value);
// Clamps the stored value of one position; slots or positions out of range are ignored.
void Range(const CharacteristicProfile& profile, CalibrationSet& set, int slot, int position);

}  // namespace zelt
