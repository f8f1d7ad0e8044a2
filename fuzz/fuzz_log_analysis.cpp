// The log analysis on a file made of the input: the grid with its CSV and readout, the
// differences from a map, the runs and their comparison.
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/grid_report.h"
#include "analysis/log_analysis.h"
#include "analysis/run_comparison.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = zelt::fuzz::scratchPath("zelt-fuzz-analysis", ".zfl");
  if (!zelt::fuzz::writeScratch(path, data, size)) return 0;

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
