#pragma once

#include <string>

#include "maps/calibration_set.h"

namespace zelt {

// A characteristic (0..7) as a CSV grid: a first row "load\rpm" followed by every point of its
// grid (all 27 of a load characteristic, hidden top points included; a single curve's own
// grid), then one row per load curve (sixteen, or one for a single curve) starting with its
// number and followed by its values as the shortest decimals that read back the same.
// Comma-separated with decimal points; lines end with LF.
[[nodiscard]] std::string writeGridCsv(const CalibrationSet& set, int characteristic);

}  // namespace zelt
