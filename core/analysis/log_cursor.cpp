/*
 * Links single telemetry records and whole logs to the cell grid. A record is turned into its byte
 * form and decoded as an analysis sample, so its cell comes from the same cellOf the log analysis
 * uses. The file also computes differences between two cursor records and scans a log for the
 * stretches of consecutive records on one cell.
 */
#include "analysis/log_cursor.h"

#include "analysis/log_stream.h"

namespace zelt {
namespace {

AnalysisSample sampleOf(const TelemetryRecord& record) {
  const TelemetryRecordBytes bytes = record.toBytes();
  return decodeAnalysisSample(bytes.data());
}

}  // namespace

std::optional<CellIndex> cellOfRecord(const TelemetryRecord& record) {
  return cellOf(sampleOf(record));
}

std::optional<double> mapAdvanceAt(const CalibrationSet& map, const TelemetryRecord& record) {
  const auto cell = cellOfRecord(record);
  if (!cell) return std::nullopt;
  return mapValueAt(map, *cell, record.engineSpeed);
}

CursorDifference cursorDifference(const TelemetryRecord& first, const TelemetryRecord& second) {
  CursorDifference d;
  // Timestamps are in days, so the difference times 86400 gives seconds; the result is negative
  // when the second record is earlier.
  d.seconds = (second.timestamp - first.timestamp) * 86400.0;
  d.engineSpeed = static_cast<double>(second.engineSpeed) - first.engineSpeed;
  d.vehicleSpeed = static_cast<double>(second.vehicleSpeed) - first.vehicleSpeed;
  d.advance = static_cast<double>(second.advanceAngle) - first.advanceAngle;
  return d;
}

bool cellMoments(const std::filesystem::path& log, const CellIndex& cell, std::vector<RecordSpan>& spans,
                 std::string& error, const std::atomic<bool>* cancel) {
  // Spans are cleared first. On cancel, false is returned with the spans found so far and error
  // left untouched.
  spans.clear();
  LogStream stream;
  if (!stream.open(log, error)) return false;
  while (const std::uint8_t* r = stream.next()) {
    // position() already counts the record just returned by next(), so minus one is that record's
    // index.
    const std::int64_t index = stream.position() - 1;
    // The cancel flag is read only when the low 16 bits of the index are zero, once per 65536
    // records.
    if (cancel != nullptr && (index & 0xFFFF) == 0 && cancel->load(std::memory_order_relaxed)) return false;
    const auto at = cellOf(decodeAnalysisSample(r));
    if (!at || !(*at == cell)) continue;
    // A match right after the last span extends it; any break starts a new span. Matches at 5, 6,
    // 7 and 10 give {5,7} and {10,10}.
    if (!spans.empty() && spans.back().last + 1 == index) {
      spans.back().last = index;
    } else {
      spans.push_back({index, index});
    }
  }
  return true;
}

}  // namespace zelt
