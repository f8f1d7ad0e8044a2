#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/random_access_file.h"
#include "monitor/telemetry_record.h"
#include "util/bytes.h"

namespace zelt {

// The channels the viewer draws as lines.
enum class ViewChannel : int {
  EngineSpeed,
  AdvanceAngle,
  LoadPoint,
  CoolantTemperature,
  SupplyVoltage,
  VehicleSpeed,
  ManifoldPressure,
};
inline constexpr int kViewChannelCount = 7;

// The lamps the viewer draws as bands: the four flag lamps, then the four error lamps.
enum class ViewLamp : int {
  RevLimiter,
  IdleSwitch,
  IdleCutOff,
  PowerOutput,
  AdvanceLimited,
  MapSensorError,
  SyncLoss,
  WatchdogReset,
};
inline constexpr int kViewLampCount = 8;

[[nodiscard]] float viewChannelValue(const TelemetryRecord& record, ViewChannel channel);
[[nodiscard]] bool viewLampOn(std::uint8_t flagByte, std::uint8_t errorByte, ViewLamp lamp);

struct OverviewOptions {
  // A step in time larger than this between two records, or any step back, is a gap.
  double gapSeconds = 1.0;
  // A gap is drawn at most this wide, so one wrong clock reading cannot push the drive out of
  // sight; its real length is kept with it.
  double longestShownGap = 60.0;
};

// Where the records break off: records `index - 1` and `index` are not joined.
struct LogGap {
  std::int64_t index = 0;  // the first record after the gap
  double xBefore = 0;      // the time axis at the last record before and the first after
  double xAfter = 0;
  double realSeconds = 0;  // the clock's step over the gap (negative: the clock went back)
};

// A change of the label counter: the record that first carries the new count.
struct LabelMark {
  std::int64_t index = 0;
  double x = 0;
  std::int32_t count = 0;
};

// One drawn line: points in drawing order; a NaN value breaks the line. A column of pixels with
// more than one record gives two points on the same x, its least and its greatest value.
struct ChannelTrace {
  std::vector<double> x;
  std::vector<double> y;
};

// A stretch of the time axis over which a band holds a value (a lamp on: 1; a work mode: 0..15).
struct BandInterval {
  double from = 0;
  double to = 0;
  int value = 0;
};

// What is drawn of one view of the log: the window from `x0` to `x1` in `columns` columns.
struct OverviewView {
  std::array<ChannelTrace, kViewChannelCount> channels;
  std::array<std::vector<BandInterval>, kViewLampCount> lamps;  // lamps on
  std::vector<BandInterval> modes;                              // work mode, the highest in a column
  int level = -1;                // pyramid level read; -1: the records themselves
  std::int64_t recordsRead = 0;  // records read from the file for this view
};

// A log opened for viewing. One pass over the file builds a pyramid of least and greatest
// values per bucket of records (32 records a bucket at the bottom, four buckets of a level to
// one of the next); a view at any zoom then reads the level whose buckets are about one column
// of pixels wide, or the records themselves when the window holds few of them. The time axis
// (`x`) is seconds from the first record; it never runs back.
class LogOverview {
 public:
  LogOverview();
  ~LogOverview();
  LogOverview(const LogOverview&) = delete;
  LogOverview& operator=(const LogOverview&) = delete;

  // False with the user's message in `error` when the file cannot be opened or is not a log. A
  // log that is damaged or cut short opens up to its last whole record, with the reasons in
  // `notes()`. `cancel` set stops the pass; the open then fails with an empty error.
  [[nodiscard]] bool open(const std::filesystem::path& path, std::string& error,
                          const OverviewOptions& options = {}, const std::atomic<bool>* cancel = nullptr);

  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
  [[nodiscard]] std::int64_t recordCount() const { return m_count; }
  // Records shown: all but those with a damaged time.
  [[nodiscard]] std::int64_t goodRecords() const { return m_good; }
  [[nodiscard]] std::int64_t damagedRecords() const { return m_damaged; }
  [[nodiscard]] std::uint64_t trailingBytes() const { return m_trailing; }
  // Why the log opened only in part; empty for a sound log.
  [[nodiscard]] const std::vector<std::string>& notes() const { return m_notes; }
  [[nodiscard]] const Bytes& calibrationImage() const { return m_calibration; }
  [[nodiscard]] bool hasCalibration() const { return !m_calibration.empty(); }

  // The time axis: from 0 to `duration()`.
  [[nodiscard]] double duration() const { return m_duration; }
  [[nodiscard]] const std::vector<LogGap>& gaps() const { return m_gaps; }
  [[nodiscard]] const std::vector<LabelMark>& labels() const { return m_labels; }
  // The levels of the pyramid, the bottom one first, and their bucket counts.
  [[nodiscard]] int levels() const;
  [[nodiscard]] std::size_t bucketCount(int level) const;

  // The view from `x0` to `x1` (x1 > x0) in `columns` columns (at least 1). Points just outside
  // the window are taken in too, so the lines run to its edges.
  [[nodiscard]] OverviewView view(double x0, double x1, int columns);

  // The record shown nearest to `x`; none when the log shows no record.
  struct Reading {
    std::int64_t index = 0;
    double x = 0;
    TelemetryRecord record;
  };
  [[nodiscard]] std::optional<Reading> readingAt(double x);
  [[nodiscard]] std::optional<Reading> readingOfRecord(std::int64_t index);
  // The time axis at record `index`, or at the nearest record shown before it.
  [[nodiscard]] std::optional<double> xOfRecord(std::int64_t index);

 private:
  struct Bucket;
  struct Segment;
  struct Column;
  void reset();
  void buildLevels();
  [[nodiscard]] bool readRecords(std::int64_t first, std::int64_t count, std::vector<std::uint8_t>& out);
  [[nodiscard]] const Segment* segmentOf(std::int64_t index) const;
  void accumulateRecords(std::int64_t first, std::int64_t last, double x0, double width, int columns,
                         std::vector<Column>& cols, std::int64_t& read);

  std::filesystem::path m_path;
  RandomAccessFile m_file;
  std::uint64_t m_headerSize = 0;
  Bytes m_calibration;
  std::int64_t m_count = 0;
  std::int64_t m_good = 0;
  std::int64_t m_damaged = 0;
  std::uint64_t m_trailing = 0;
  double m_duration = 0;
  std::vector<std::string> m_notes;
  std::vector<LogGap> m_gaps;
  std::vector<LabelMark> m_labels;
  std::vector<Segment> m_segments;
  std::vector<std::vector<Bucket>> m_levels;
  std::vector<std::uint8_t> m_scratch;
};

}  // namespace zelt
