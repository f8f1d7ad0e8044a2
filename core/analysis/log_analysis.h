#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/cell_grid.h"
#include "analysis/run_detector.h"
#include "maps/calibration_set.h"

namespace zelt {

struct AnalysisOptions {
  // The map the applied advance is compared with for logs that carry no calibration set of their
  // own; none: such logs add nothing to the comparison with the map.
  const CalibrationSet* map = nullptr;
  std::vector<RunKind> runKinds = defaultRunKinds();
  RunLimits runLimits;
};

struct LogSummary {
  std::string path;
  std::string error;         // why the log could not be read (whole or to its end); empty when fine
  std::int64_t records = 0;  // records analysed
  bool hasCalibration = false;
  bool hasSpeed = false;  // the log carries a GPS speed
  double seconds = 0;
};

struct AnalysisResult {
  CellGrid grid;
  std::vector<AccelerationRun> runs;
  std::vector<LogSummary> logs;
  bool cancelled = false;
};

// Bytes done and bytes in all (the sizes of the logs), called now and then from the thread
// that analyses.
using AnalysisProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Where the engine ran and which acceleration runs it made, over the logs in the order given.
// Each log is read from start to end once, in blocks; a log that cannot be opened is listed
// with its error and the others are still analysed. `cancel` set stops at the next block and
// returns what was found so far, with `cancelled` set.
[[nodiscard]] AnalysisResult analyzeLogs(const std::vector<std::filesystem::path>& logs,
                                         const AnalysisOptions& options = {},
                                         const std::atomic<bool>* cancel = nullptr,
                                         const AnalysisProgress& progress = {});

}  // namespace zelt
