#include "analysis/log_analysis.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/log_stream.h"
#include "monitor/telemetry_record.h"
#include "text/monitor_texts.h"

namespace zelt {
namespace {

// Records between two looks at the cancel flag and two progress reports.
constexpr std::int64_t kRecordsPerReport = 1 << 16;

// Adds the records of one log to the grid.
class CellAccumulator {
 public:
  CellAccumulator(CellGrid& grid, const CalibrationSet* map, double longestGap)
      : m_grid(grid), m_map(map), m_longestGap(longestGap) {}

  void add(const AnalysisSample& s) {
    // The time from a record to the next is time spent where the record was. The time counted
    // is the clock's: a record stamped a little earlier than one before it (stamps out of order)
    // adds nothing, and nor do the records after it until the clock has passed the latest stamp.
    // A clock set back by more than a gap, or a stamp that is no number, starts afresh.
    const bool known = std::isfinite(s.seconds);
    if (m_previous != nullptr && m_clockKnown && known) {
      const double dt = s.seconds - m_latestSeconds;
      if (dt > 0 && !isRecordGap(dt, m_longestGap)) {
        *m_previous += dt;
        m_seconds += dt;
      }
    }
    if (!known) {
      m_clockKnown = false;
    } else if (!m_clockKnown || isRecordGap(m_latestSeconds - s.seconds, m_longestGap)) {
      m_latestSeconds = s.seconds;
      m_clockKnown = true;
    } else {
      m_latestSeconds = std::max(m_latestSeconds, s.seconds);
    }
    const auto cell = cellOf(s);
    if (!cell) {
      ApartStats& apart = s.workMode() == 0   ? m_grid.stopped
                          : s.workMode() == 1 ? m_grid.cranking
                                              : m_grid.other;
      ++apart.records;
      m_previous = &apart.seconds;
      return;
    }
    CellStats& c = m_grid.at(*cell);
    const double advance = s.advanceAngle;
    const double coolant = s.coolantTemperature;
    ++c.records;
    c.advanceSum += advance;
    c.advanceSquares += advance * advance;
    c.coolantSum += coolant;
    c.coolantSquares += coolant * coolant;
    c.advanceLimited += s.errorByte & 1u;
    c.revLimited += (s.flagByte >> 2) & 1u;
    if (m_map != nullptr) {
      const double mapValue = mapValueAt(*m_map, *cell, s.engineSpeed);
      ++c.mapRecords;
      c.mapSum += mapValue;
      c.deviationSum += advance - mapValue;
    }
    m_previous = &c.seconds;
  }

  [[nodiscard]] double seconds() const { return m_seconds; }

 private:
  CellGrid& m_grid;
  const CalibrationSet* m_map;
  double m_longestGap;
  double* m_previous = nullptr;
  double m_latestSeconds = 0;
  bool m_clockKnown = false;
  double m_seconds = 0;
};

}  // namespace

AnalysisResult analyzeLogs(const std::vector<std::filesystem::path>& logs, const AnalysisOptions& options,
                           const std::atomic<bool>* cancel, const AnalysisProgress& progress) {
  AnalysisResult result;
  std::uint64_t total = 0;
  for (const auto& path : logs) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    total += ec ? 0 : size;
  }
  std::uint64_t doneBefore = 0;
  auto cancelled = [&] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };

  for (std::size_t i = 0; i < logs.size() && !result.cancelled; ++i) {
    if (cancelled()) {
      result.cancelled = true;
      break;
    }
    LogSummary summary;
    summary.path = logs[i].string();
    LogStream stream;
    if (!stream.open(logs[i], summary.error)) {
      result.logs.push_back(summary);
      std::error_code ec;
      const auto size = std::filesystem::file_size(logs[i], ec);
      doneBefore += ec ? 0 : size;
      continue;
    }
    summary.hasCalibration = stream.hasCalibration();
    std::optional<CalibrationSet> own;
    if (stream.hasCalibration()) {
      own.emplace();
      (void)own->setFromCurveArrayImage(stream.calibrationImage());
    }
    CellAccumulator cells(result.grid, own ? &*own : options.map, options.runLimits.longestGapSeconds);
    RunDetector runs(static_cast<int>(i), options.runKinds, options.runLimits);
    const std::uint64_t headerBytes =
        stream.fileSize() - static_cast<std::uint64_t>(stream.recordCount()) * kTelemetryRecordSize;
    std::int64_t index = 0;
    while (const std::uint8_t* bytes = stream.next()) {
      const AnalysisSample s = decodeAnalysisSample(bytes);
      cells.add(s);
      runs.add(index, s);
      ++index;
      if (index % kRecordsPerReport == 0) {
        if (progress)
          progress(doneBefore + headerBytes + static_cast<std::uint64_t>(index) * kTelemetryRecordSize,
                   total);
        if (cancelled()) {
          result.cancelled = true;
          break;
        }
      }
    }
    if (stream.failed()) {
      summary.error = std::string(kLogReadFailedPrefix) + "\"" + summary.path + "\"";
    }
    summary.records = index;
    summary.hasSpeed = runs.hasSpeed();
    summary.seconds = cells.seconds();
    for (auto& run : runs.finish()) result.runs.push_back(std::move(run));
    result.logs.push_back(summary);
    doneBefore += stream.fileSize();
    if (progress) progress(doneBefore, total);
  }
  return result;
}

}  // namespace zelt
