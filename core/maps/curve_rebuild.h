#pragma once

#include <array>

#include "maps/calibration_set.h"

namespace zelt {

using LoadCurveTicks = std::array<bool, 16>;  // index n − 1 for load curve n

// Rebuilds the ticked load curves of a load characteristic (0..3) position by position, from
// 0 to pointCount − 1, by linear interpolation over the load curve number between the nearest
// unticked base curves, working in single precision and truncating toward zero to half
// degrees. Curves 1 and 16 are always bases: their ticks are removed first, and the result
// says whether that happened. Base curves are never written.
bool rebuildFromBaseCurves(CalibrationSet& set, int characteristic, LoadCurveTicks& ticks, int pointCount);

}  // namespace zelt
