#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/cell_grid.h"
#include "maps/calibration_set.h"
#include "monitor/telemetry_record.h"

namespace zelt {

// The cell of the map a record ran on; none while the engine stood, started or ran in an
// unknown mode.
[[nodiscard]] std::optional<CellIndex> cellOfRecord(const TelemetryRecord& record);

// The map's advance for the record's cell at its engine speed, to set beside the advance the
// controller applied; none when the record ran on no cell.
[[nodiscard]] std::optional<double> mapAdvanceAt(const CalibrationSet& map, const TelemetryRecord& record);

// The second cursor's record less the first's.
struct CursorDifference {
  double seconds = 0;  // by the records' clock
  double engineSpeed = 0;
  double vehicleSpeed = 0;
  double advance = 0;
};
[[nodiscard]] CursorDifference cursorDifference(const TelemetryRecord& first, const TelemetryRecord& second);

// Records `first` to `last` of a log, both included.
struct RecordSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool operator==(const RecordSpan&) const = default;
};

// The stretches of a log during which the engine ran on `cell`, read in one pass; false with
// the user's message in `error` when the log cannot be read.
[[nodiscard]] bool cellMoments(const std::filesystem::path& log, const CellIndex& cell,
                               std::vector<RecordSpan>& spans, std::string& error,
                               const std::atomic<bool>* cancel = nullptr);

}  // namespace zelt
