#pragma once

#include <array>
#include <span>

#include "maps/calibration_set.h"

namespace zelt {

inline constexpr int kSourceCurvePoints = 16;

// A curve from another grid, filled by its caller before `UOZInterpolateFromOther`: 16 values
// and two selectable 16-point x tables.
struct SourceCurve {
  std::array<double, kSourceCurvePoints> values{};
  std::array<std::array<double, kSourceCurvePoints>, 2> xTables{};
};

// Linear interpolation over ascending x points. Below the first point the result is 0, above
// the last it is the last value, on a point it is that point's value. Only the first
// min(n, xs.size(), ys.size()) points are used.
[[nodiscard]] double Line_interpolate(std::span<const double> xs, std::span<const double> ys, int n,
                                      double x);

// Writes positions 0..count−1 of the target slot: each is the source curve interpolated over
// x table `sourceTable` (0 or 1) at the target grid's point, truncated toward zero to half
// degrees and never negative. Does nothing for an unknown table or slot; count is kept within
// the target grid and the slot.
void UOZInterpolateFromOther(CalibrationSet& set, const SourceCurve& source, int targetSlot, int sourceTable,
                             std::span<const double> targetGrid, int count);

}  // namespace zelt
