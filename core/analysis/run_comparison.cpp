/*
 * Compares acceleration runs before and after a map change, one row per run kind. `compareRuns`
 * takes the times of each kind from both sides. It fills in the fastest time, the median and the
 * differences (after minus before). `comparisonVerdict` turns a row's median difference into a
 * Russian sentence.
 */
#include "analysis/run_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/analysis_texts.h"

namespace zelt {
namespace {

void addKind(std::vector<RunKind>& kinds, const RunKind& k) {
  if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
}

// Keeps the runs' input order; `medianOf` and `min_element` do not depend on that order.
std::vector<double> timesOf(const std::vector<AccelerationRun>& runs, const RunKind& kind) {
  std::vector<double> times;
  for (const auto& r : runs) {
    if (r.kind == kind) times.push_back(r.seconds);
  }
  return times;
}

}  // namespace

// The vector is taken by value, so sorting it leaves the caller's data alone. For example, {3,1,2}
// gives 2, and {4,1,3,2} gives (2+3)/2 = 2.5.
std::optional<double> medianOf(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<RunKindComparison> compareRuns(const std::vector<AccelerationRun>& before,
                                           const std::vector<AccelerationRun>& after) {
  // Holds each kind once, in order of first appearance, going through `before` and then `after`.
  std::vector<RunKind> present;
  for (const auto* runs : {&before, &after})
    for (const auto& r : *runs) addKind(present, r.kind);
  std::vector<RunKind> kinds;
  for (const auto& k : defaultRunKinds())
    if (std::find(present.begin(), present.end(), k) != present.end()) kinds.push_back(k);
  // Kinds that are not in `defaultRunKinds()` follow the defaults, in the order they were seen;
  // `addKind` skips any that are already listed.
  for (const auto& k : present) addKind(kinds, k);

  std::vector<RunKindComparison> rows;
  for (const auto& kind : kinds) {
    RunKindComparison row;
    row.kind = kind;
    const auto b = timesOf(before, kind);
    const auto a = timesOf(after, kind);
    row.beforeCount = b.size();
    row.afterCount = a.size();
    if (!b.empty()) {
      row.beforeBest = *std::min_element(b.begin(), b.end());
      row.beforeMedian = medianOf(b);
    }
    if (!a.empty()) {
      row.afterBest = *std::min_element(a.begin(), a.end());
      row.afterMedian = medianOf(a);
    }
    if (!a.empty() && !b.empty()) {
      row.bestDifference = *row.afterBest - *row.beforeBest;
      row.medianDifference = *row.afterMedian - *row.beforeMedian;
    }
    // Each side needs at least 3 runs; with fewer, the verdict adds a too-few-runs note.
    row.enough = a.size() >= kRunsToCompare && b.size() >= kRunsToCompare;
    rows.push_back(row);
  }
  return rows;
}

std::string comparisonVerdict(const RunKindComparison& row) {
  if (row.beforeCount == 0 || row.afterCount == 0) {
    return std::string(kNoRunsToCompareText);
  }
  char buf[160];
  // This dereference relies on the check above: each side has at least one run, so both medians
  // were set.
  const double d = *row.medianDifference;
  // A gap under 0.005 s counts as the same time, since it would print as 0.00 anyway. A gap of
  // -0.12 reads as faster by 0.12 с.
  if (std::abs(d) < 0.005) {
    std::snprintf(buf, sizeof buf, "%s", std::string(kSameTimeText).c_str());
  } else {
    std::snprintf(buf, sizeof buf, "%s %.2f с", std::string(d < 0 ? kFasterText : kSlowerText).c_str(),
                  std::abs(d));
  }
  std::string text = buf;
  if (!row.enough) {
    text += " (" + std::string(kTooFewRunsText) + ")";
  }
  return text;
}

}  // namespace zelt
