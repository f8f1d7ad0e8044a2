#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/run_detector.h"

namespace zelt {

// Fewer runs of a kind than this on either side make a comparison of that kind unreliable.
inline constexpr std::size_t kRunsToCompare = 3;

// One kind of run, before and after a change of the map.
struct RunKindComparison {
  RunKind kind;
  std::size_t beforeCount = 0;
  std::size_t afterCount = 0;
  std::optional<double> beforeBest, beforeMedian;
  std::optional<double> afterBest, afterMedian;
  // After minus before: negative means faster after the change. Only when both sides have runs.
  std::optional<double> bestDifference, medianDifference;
  // Both sides have at least kRunsToCompare runs.
  bool enough = false;
};

// The middle value (the mean of the two middle values for an even count); none when empty.
[[nodiscard]] std::optional<double> medianOf(std::vector<double> values);

// Every kind that either side has, in the order of defaultRunKinds() and then as they come.
[[nodiscard]] std::vector<RunKindComparison> compareRuns(const std::vector<AccelerationRun>& before,
                                                         const std::vector<AccelerationRun>& after);

// What the comparison says about a kind, in Russian: how much faster or slower, or why it cannot
// say.
[[nodiscard]] std::string comparisonVerdict(const RunKindComparison& row);

}  // namespace zelt
