/*
 * Writes a characteristic's grid as comma-separated text in the layout readGridCsv reads: a header
 * of the axis grid points, then one numbered row per load curve, or a single row for a one-curve
 * characteristic.
 */
#include "maps/grid_csv_writer.h"

#include <charconv>
#include <cmath>

#include "maps/characteristic_profile.h"

namespace zelt {
namespace {

std::string shortest(double value) {
  if (!std::isfinite(value)) return "nan";
  // Negative zero also compares equal to 0, so it prints as 0 rather than -0.
  if (value == 0) return "0";
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

}  // namespace

std::string writeGridCsv(const CalibrationSet& set, int characteristic) {
  const CharacteristicProfile profile = characteristicProfile(characteristic, 0);
  const auto grid = profile.gridPoints();
  const int rows = isLoadCharacteristic(characteristic) ? kLoadCurvesPerCharacteristic : 1;
  // The reader treats this first cell as free text, so its wording is never checked.
  std::string out = "load\\rpm";
  for (double x : grid) out += "," + shortest(x);
  out += "\n";
  for (int row = 1; row <= rows; ++row) {
    const int slot = CalibrationSet::slotOf(characteristic, row);
    out += std::to_string(row);
    for (std::size_t k = 0; k < grid.size(); ++k) out += "," + shortest(set.value(slot, static_cast<int>(k)));
    out += "\n";
  }
  return out;
}

}  // namespace zelt
