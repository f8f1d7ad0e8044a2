#pragma once

#include <cstdio>

#include "maps/calibration_set.h"
#include "params/param_image.h"

namespace zelt::cli {

// The bytes that travel to the controller, for comparing what was written with what came back.
struct WireImage {
  MainTableImage main{};
  ShortTables shortTables{};
};

inline WireImage wireImageOf(const CalibrationSet& set) {
  WireImage w;
  w.main = set.buildMainTableImage();
  for (int t = 1; t <= kShortTableCount; ++t) {
    w.shortTables[static_cast<std::size_t>(t - 1)] = set.buildShortTable(t);
  }
  return w;
}

// Counts the curve points that differ (the padding after point 26 of each record does not
// travel), printing each on standard error.
inline int curveDifferences(const WireImage& sent, const WireImage& back) {
  int differences = 0;
  for (std::size_t i = 0; i < sent.main.size(); ++i) {
    if (i % 32 < 27 && sent.main[i] != back.main[i]) {
      std::fprintf(stderr, "curve slot %zu point %zu: wrote %d, read %d\n", i / 32, i % 32, sent.main[i], back.main[i]);
      ++differences;
    }
  }
  for (int t = 1; t <= kShortTableCount; ++t) {
    const auto& a = sent.shortTables[static_cast<std::size_t>(t - 1)];
    const auto& b = back.shortTables[static_cast<std::size_t>(t - 1)];
    for (std::size_t i = 0; i < shortTableWriteLength(t); ++i) {
      if (a[i] != b[i]) {
        std::fprintf(stderr, "short table %d point %zu: wrote %d, read %d\n", t, i, a[i], b[i]);
        ++differences;
      }
    }
  }
  return differences;
}

inline int parameterDifferences(const ParamImage& sent, const ParamImage& back) {
  int differences = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] != back[i]) {
      std::fprintf(stderr, "parameter byte %zu: wrote %d, read %d\n", i, sent[i], back[i]);
      ++differences;
    }
  }
  return differences;
}

}  // namespace zelt::cli
