#include "maps/curve_rebuild.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelt {
namespace {

// A double beyond the float range would make the conversion undefined; it becomes infinite.
float toFloat(double value) {
  if (std::isfinite(value) && std::abs(value) > std::numeric_limits<float>::max()) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

}  // namespace

bool rebuildFromBaseCurves(CalibrationSet& set, int characteristic, LoadCurveTicks& ticks, int pointCount) {
  const bool endsWereTicked = ticks.front() || ticks.back();
  ticks.front() = false;
  ticks.back() = false;
  if (characteristic < 0 || characteristic > 3) {
    return endsWereTicked;
  }
  const int first = CalibrationSet::slotOf(characteristic, 1);
  pointCount = std::clamp(pointCount, 0, kPointCount);
  for (int p = 0; p < pointCount; ++p) {
    // Single precision on purpose: where a run lands next to a half-degree step, rebuilt curves
    // then match those of maps built earlier with the same arithmetic.
    std::array<float, 16> w{};
    for (int l = 0; l < 16; ++l) {
      w[static_cast<std::size_t>(l)] =
          ticks[static_cast<std::size_t>(l)] ? 0.0f : toFloat(set.value(first + l, p));
    }
    int base = 0;
    float baseValue = w[0];
    for (int l = 1; l < 16; ++l) {
      if (ticks[static_cast<std::size_t>(l)] && l != 15) {
        continue;
      }
      const float slope = (w[static_cast<std::size_t>(l)] - baseValue) / static_cast<float>(l - base);
      float run = w[static_cast<std::size_t>(l)];
      for (int k = l; k >= base; --k) {
        w[static_cast<std::size_t>(k)] = std::trunc(2.0f * run) * 0.5f;
        run = run - slope;
      }
      base = l;
      baseValue = w[static_cast<std::size_t>(l)];
    }
    for (int l = 0; l < 16; ++l) {
      if (ticks[static_cast<std::size_t>(l)]) {
        set.setValue(first + l, p, w[static_cast<std::size_t>(l)]);
      }
    }
  }
  return endsWereTicked;
}

}  // namespace zelt
