/*
 * Linear interpolation over the first n points of an ascending x table, and its use to refill a
 * calibration slot from a curve on another grid: UOZInterpolateFromOther looks up each target grid
 * point with Line_interpolate and stores the result truncated toward zero to half steps.
 */
#include "maps/curve_interpolation.h"

#include <algorithm>
#include <cmath>

namespace zelt {

double Line_interpolate(std::span<const double> xs, std::span<const double> ys, int n, double x) {
  // n is clamped into 0..the shorter span, so a negative or oversized n never reads past either
  // table; n = 16 with a 10-point xs uses 10.
  const auto count = static_cast<std::size_t>(
      std::clamp<std::ptrdiff_t>(n, 0, static_cast<std::ptrdiff_t>(std::min(xs.size(), ys.size()))));
  double result = 0.0;
  if (count == 0) {
    return result;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (xs[i] < x && x < xs[i + 1]) {
      result = ys[i] + (x - xs[i]) / (xs[i + 1] - xs[i]) * (ys[i + 1] - ys[i]);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (x == xs[i]) {
      result = ys[i];
    }
  }
  // Below the first point no branch fires and the result stays 0.
  if (x > xs[count - 1]) {
    result = ys[count - 1];
  }
  return result;
}

void UOZInterpolateFromOther(CalibrationSet& set, const SourceCurve& source, int targetSlot, int sourceTable,
                             std::span<const double> targetGrid, int count) {
  if (sourceTable < 0 || sourceTable > 1 || targetSlot < 0 || targetSlot >= kSlotCount) {
    return;
  }
  const auto& xs = source.xTables[static_cast<std::size_t>(sourceTable)];
  const int limit = std::min(count, static_cast<int>(std::min<std::size_t>(targetGrid.size(), kPointCount)));
  for (int i = 0; i < limit; ++i) {
    const double y =
        Line_interpolate(xs, source.values, kSourceCurvePoints, targetGrid[static_cast<std::size_t>(i)]);
    // Kept in floating point: the truncated half-degree count of a damaged curve may not fit
    // an integer. "Not at least 0" also turns a NaN into 0.
    const double halves = std::trunc(y * 2.0);
    // E.g. y = 12.74 gives halves = trunc(25.48) = 25, stored as 12.5.
    set.setValue(targetSlot, i, halves >= 0.0 ? halves * 0.5 : 0.0);
  }
}

}  // namespace zelt
