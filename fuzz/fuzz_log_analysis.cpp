// The log analysis on a file made of the input: the grid with its CSV and readout, the
// differences from a map, the runs and their comparison.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/grid_report.h"
#include "analysis/log_analysis.h"
#include "analysis/run_comparison.h"

namespace {

// Never destroyed, so the clean-up at exit can still read it.
const std::string& scratchPath() {
  static const std::string* const path = [] {
    auto* p = new std::string("/tmp/zelt-fuzz-analysis-" + std::to_string(::getpid()) + ".zfl");
    std::atexit([] { (void)std::remove(scratchPath().c_str()); });
    return p;
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratchPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return 0;
  }
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  zelt::CalibrationSet map;
  for (int slot = 0; slot < zelt::kSlotCount; ++slot)
    for (int p = 0; p < zelt::kPointCount; ++p) map.setValue(slot, p, (slot + p) % 40);
  zelt::AnalysisOptions options;
  options.map = &map;
  const auto result = zelt::analyzeLogs({path, path}, options);
  (void)zelt::cellGridCsv(result.grid);
  for (const auto& cell : result.grid.visitedCells()) (void)zelt::cellReadout(result.grid, cell);
  (void)zelt::deviatingCells(result.grid, 0.5);
  for (const auto& row : zelt::compareRuns(result.runs, result.runs)) (void)zelt::comparisonVerdict(row);
  return 0;
}
