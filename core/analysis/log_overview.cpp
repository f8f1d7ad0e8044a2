/*
 * Indexes a log file for a zoomable plot. open() reads every record once and starts a new segment
 * on a damaged time, a backward step or a step above the gap threshold. It fills bottom buckets of
 * up to 32 records that stay within one segment, and buildLevels merges them four at a time into
 * coarser levels. view() answers a plot window in one of two ways: it rereads raw records through
 * m_file, or, when too many records fall in the window, it takes min/max buckets from a coarser
 * level. It emits per-channel traces broken by NaN at segment changes, plus mode and lamp bands.
 * The x axis is compressed time: each gap counts as at most longestShownGap.
 */
#include "analysis/log_overview.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "analysis/log_stream.h"
#include "monitor/log_format.h"
#include "text/log_view_texts.h"

namespace zelt {
namespace {

// A bucket at level k holds up to 32·4^k records, since merges never cross a segment.
constexpr std::uint32_t kBottomBucket = 32;  // records per bucket of the bottom level
constexpr int kFanOut = 4;                   // buckets of a level per bucket of the next
// A view reads the records themselves while it holds no more than this many per column.
constexpr std::int64_t kRawPerColumn = 16;
constexpr std::int64_t kReadChunk = 8192;  // records per read when a view reads records

// The byte offsets of the channels in a record, in the order of ViewChannel.
constexpr std::array<int, kViewChannelCount> kChannelOffsets = {0, 32, 8, 12, 24, 28, 16};

// OLE dates from 1 January 1900 to the end of 9999: anything else is a damaged time.
constexpr double kFirstOleDay = 1.0;
constexpr double kLastOleDay = 2958466.0;

// Little-endian reads that do not depend on host byte order; f64At joins two 32-bit halves, low
// half first.
std::uint32_t u32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
float f32At(const std::uint8_t* p) {
  return std::bit_cast<float>(u32At(p));
}
double f64At(const std::uint8_t* p) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(u32At(p)) | static_cast<std::uint64_t>(u32At(p + 4))
                                                                          << 32);
}

// The record's time in seconds, or NaN when the time is damaged.
double secondsOf(const std::uint8_t* r) {
  // Times outside the accepted day range, and NaN through the negated test, come back as NaN, and
  // open() counts such records as damaged. A valid day count times 86400 gives seconds.
  const double ole = f64At(r + 80);
  if (!(ole >= kFirstOleDay && ole < kLastOleDay)) return std::numeric_limits<double>::quiet_NaN();
  return ole * 86400.0;
}

std::uint8_t lampBits(std::uint8_t flagByte, std::uint8_t errorByte) {
  // Flag bits 2..5, then error bits 0, 1, 2 and 7.
  return static_cast<std::uint8_t>(((flagByte >> 2) & 0x0F) | ((errorByte & 0x07) << 4) | (errorByte & 0x80));
}

// min starts at +infinity and max at −infinity, so a channel that sees no finite value ends with
// min above max; view() draws that as a break.
constexpr float kNoMin = std::numeric_limits<float>::infinity();
constexpr float kNoMax = -std::numeric_limits<float>::infinity();

}  // namespace

// The return after the switch runs only for a value outside the enumerators.
float viewChannelValue(const TelemetryRecord& r, ViewChannel channel) {
  switch (channel) {
    case ViewChannel::EngineSpeed: return r.engineSpeed;
    case ViewChannel::AdvanceAngle: return r.advanceAngle;
    case ViewChannel::LoadPoint: return r.loadPoint;
    case ViewChannel::CoolantTemperature: return r.coolantTemperature;
    case ViewChannel::SupplyVoltage: return r.supplyVoltage;
    case ViewChannel::VehicleSpeed: return r.vehicleSpeed;
    case ViewChannel::ManifoldPressure: return r.manifoldPressure;
  }
  return 0;
}

// Bit i of lampBits is tested for the lamp whose enumerator value is i.
bool viewLampOn(std::uint8_t flagByte, std::uint8_t errorByte, ViewLamp lamp) {
  return (lampBits(flagByte, errorByte) >> static_cast<int>(lamp) & 1) != 0;
}

// Least and greatest values of a run of records that all belong to one segment.
struct LogOverview::Bucket {
  // The records are first..first+count−1 and contiguous: a damaged record ends the segment, and
  // the bucket with it.
  std::int64_t first = 0;
  std::uint32_t count = 0;
  // Index into m_segments; buckets in m_levels never span two segments.
  std::uint32_t segment = 0;
  // x of the first and the last record added, on the compressed axis.
  double xStart = 0;
  double xEnd = 0;
  std::array<float, kViewChannelCount> min;
  std::array<float, kViewChannelCount> max;
  std::uint8_t lamps = 0;  // any record's lamps, ORed
  // The largest value of the low four bits of the mode byte among the records.
  std::uint8_t modeMax = 0;

  Bucket() {
    min.fill(kNoMin);
    max.fill(kNoMax);
  }
  // Non-finite channel values are skipped so they never widen the range. The first record sets
  // xStart.
  void addRecord(const std::uint8_t* r, double x) {
    if (count == 0) xStart = x;
    xEnd = x;
    ++count;
    for (int c = 0; c < kViewChannelCount; ++c) {
      const float v = f32At(r + kChannelOffsets[static_cast<std::size_t>(c)]);
      if (std::isfinite(v)) {
        min[static_cast<std::size_t>(c)] = std::min(min[static_cast<std::size_t>(c)], v);
        max[static_cast<std::size_t>(c)] = std::max(max[static_cast<std::size_t>(c)], v);
      }
    }
    lamps |= lampBits(r[72], r[73]);
    modeMax = std::max<std::uint8_t>(modeMax, r[75] & 0x0F);
  }
  // Assumes o follows this bucket, so xEnd comes from o and xStart is kept. An empty bucket copies
  // o whole, including first and segment.
  void merge(const Bucket& o) {
    if (count == 0) {
      *this = o;
      return;
    }
    count += o.count;
    xEnd = o.xEnd;
    for (std::size_t c = 0; c < kViewChannelCount; ++c) {
      min[c] = std::min(min[c], o.min[c]);
      max[c] = std::max(max[c], o.max[c]);
    }
    lamps |= o.lamps;
    modeMax = std::max(modeMax, o.modeMax);
  }
};

// A run of records without a gap; x = x0 + (the record's seconds − origin).
struct LogOverview::Segment {
  // Inclusive record range. origin is the first record's seconds and x0 its x, so records of the
  // segment sit at x0 + (seconds − origin).
  std::int64_t first = 0;
  std::int64_t last = 0;
  double origin = 0;
  double x0 = 0;
  double xEnd = 0;
};

// What falls into one column of a view.
struct LogOverview::Column {
  // The union of everything added, plus the range of segments and the x range of the
  // contributions; view() uses these for breaks and for placing the outer columns.
  Bucket data;
  std::uint32_t segFirst = 0;
  std::uint32_t segLast = 0;
  double xMin = 0;
  double xMax = 0;

  // The first contribution seeds segFirst and xMin, and later ones widen both ranges. x is the
  // point being placed, which for a spanning bucket may be its end.
  void add(const Bucket& b, double x) {
    if (data.count == 0) {
      segFirst = b.segment;
      xMin = x;
    }
    segLast = std::max(segLast, b.segment);
    segFirst = std::min(segFirst, b.segment);
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    data.merge(b);
  }
};

LogOverview::LogOverview() = default;
LogOverview::~LogOverview() = default;

int LogOverview::levels() const {
  return static_cast<int>(m_levels.size());
}

std::size_t LogOverview::bucketCount(int level) const {
  return level >= 0 && level < levels() ? m_levels[static_cast<std::size_t>(level)].size() : 0;
}

// Resets first. Returns false and leaves the overview reset when the log cannot be opened, on
// cancel, or when m_file fails to open. Read stops, trailing bytes, damaged times and an empty log
// become notes, not errors.
bool LogOverview::open(const std::filesystem::path& path, std::string& error, const OverviewOptions& options,
                       const std::atomic<bool>* cancel) {
  reset();
  error.clear();
  LogStream stream;
  if (!stream.open(path, error)) return false;
  m_path = path;
  m_count = stream.recordCount();
  m_calibration = stream.calibrationImage();
  m_headerSize = stream.hasCalibration() ? kLogHeaderWithCalibration : kLogHeaderWithoutCalibration;
  const std::uint64_t start = kLogMagicSize + m_headerSize;
  // Bytes left after the last whole record; nonzero means a partial record at the end of the file.
  if (stream.fileSize() > start) m_trailing = (stream.fileSize() - start) % kTelemetryRecordSize;

  auto& bottom = m_levels.emplace_back();
  bottom.reserve(static_cast<std::size_t>(m_count / kBottomBucket + 16));
  bool inSegment = false;
  double lastSeconds = 0;
  double lastX = 0;
  std::int32_t lastLabel = 0;
  bool anyGood = false;
  while (const std::uint8_t* r = stream.next()) {
    const std::int64_t index = stream.position() - 1;
    if (cancel != nullptr && (index & 0xFFFF) == 0 && cancel->load(std::memory_order_relaxed)) {
      reset();
      return false;
    }
    // A damaged time is counted and ends the segment, so the next good record opens a new segment
    // with a gap entry.
    const double seconds = secondsOf(r);
    if (std::isnan(seconds)) {
      ++m_damaged;
      inSegment = false;
      continue;
    }
    const double step = seconds - lastSeconds;
    // A new segment starts on the first good record, after a damaged one, on a forward step above
    // gapSeconds, or on any backward step. Its x0 is the last x plus the step clamped to
    // 0..longestShownGap. So a 3600 s pause with a 10 s limit plots as 10 s, and a backward step
    // as 0.
    if (!inSegment || step > options.gapSeconds || step < 0) {
      Segment s;
      s.first = index;
      s.origin = seconds;
      if (anyGood) {
        s.x0 = lastX + std::clamp(step, 0.0, options.longestShownGap);
        // Every segment but the first gets a gap entry, holding the real step, which may be
        // negative.
        m_gaps.push_back({index, lastX, s.x0, step});
      }
      m_segments.push_back(s);
      inSegment = true;
    }
    Segment& seg = m_segments.back();
    seg.last = index;
    const double x = seg.x0 + (seconds - seg.origin);
    seg.xEnd = x;
    const auto segIndex = static_cast<std::uint32_t>(m_segments.size() - 1);
    // A new bottom bucket starts when the last one has 32 records or belongs to an earlier
    // segment.
    if (bottom.empty() || bottom.back().count == kBottomBucket || bottom.back().segment != segIndex) {
      bottom.emplace_back();
      bottom.back().first = index;
      bottom.back().segment = segIndex;
    }
    bottom.back().addRecord(r, x);
    const std::int32_t label = static_cast<std::int32_t>(u32At(r + 88));
    // An entry is made where the value changes between consecutive good records, never at the
    // first good record.
    if (anyGood && label != lastLabel) m_labels.push_back({index, x, label});
    lastLabel = label;
    lastSeconds = seconds;
    lastX = x;
    anyGood = true;
    ++m_good;
  }
  if (stream.failed()) {
    m_notes.push_back(std::string(kLogViewReadStopped));
    auto& note = m_notes.back();
    // m_count becomes the number of records read before the failure.
    note.replace(note.find("%1"), 2, std::to_string(stream.position()));
    m_count = stream.position();
  }
  stream.close();
  if (m_trailing > 0) {
    std::string note(kLogViewTrailingBytes);
    note.replace(note.find("%1"), 2, std::to_string(m_trailing));
    m_notes.push_back(note);
  }
  if (m_damaged > 0) {
    std::string note(kLogViewDamagedTimes);
    note.replace(note.find("%1"), 2, std::to_string(m_damaged));
    m_notes.push_back(note);
  }
  // The empty-log note is added only when no other note already explains a count of zero.
  if (m_count == 0 && m_notes.empty()) m_notes.emplace_back(kLogViewEmpty);
  // The duration is the x of the last good record, so compressed gaps shorten it.
  m_duration = lastX;
  buildLevels();
  std::string fileError;
  // A second handle, kept open so that view() and the reading lookups can reread records by
  // offset.
  if (!m_file.open(path, fileError)) {
    error = fileError;
    reset();
    return false;
  }
  return true;
}

void LogOverview::reset() {
  m_path.clear();
  m_file.close();
  m_headerSize = 0;
  m_calibration.clear();
  m_count = m_good = m_damaged = 0;
  m_trailing = 0;
  m_duration = 0;
  m_notes.clear();
  m_gaps.clear();
  m_labels.clear();
  m_segments.clear();
  m_levels.clear();
}

void LogOverview::buildLevels() {
  // Stops once the top level has 8 or fewer buckets, or when a pass merges nothing, which happens
  // when every bucket lies in its own segment.
  while (m_levels.back().size() > 8) {
    const auto& below = m_levels.back();
    std::vector<Bucket> above;
    above.reserve(below.size() / kFanOut + 8);
    int taken = 0;
    for (const Bucket& b : below) {
      // At most four buckets merge, and a segment change always starts a new one, so segment
      // boundaries survive at every level.
      if (above.empty() || taken == kFanOut || above.back().segment != b.segment) {
        above.push_back(b);
        taken = 1;
      } else {
        above.back().merge(b);
        ++taken;
      }
    }
    if (above.size() == below.size()) break;
    m_levels.push_back(std::move(above));
  }
}

// Sizes out to whole records and reads them from the record's file offset; false when the read
// fails.
bool LogOverview::readRecords(std::int64_t first, std::int64_t count, std::vector<std::uint8_t>& out) {
  out.resize(static_cast<std::size_t>(count) * kTelemetryRecordSize);
  return m_file.readAt(logRecordOffset(m_headerSize, static_cast<std::uint64_t>(first)), out);
}

// Binary search for the last segment starting at or before index. Damaged records lie between
// segments and give null.
const LogOverview::Segment* LogOverview::segmentOf(std::int64_t index) const {
  auto it = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                             [](std::int64_t i, const Segment& s) { return i < s.first; });
  if (it == m_segments.begin()) return nullptr;
  --it;
  return index <= it->last ? &*it : nullptr;
}

// Rereads records and places each as a one-record bucket into cols. Slot 0 takes what lies before
// the window, slots 1..columns the window itself, and the last slot what lies after it. Reading
// goes segment by segment, so damaged records are skipped.
void LogOverview::accumulateRecords(std::int64_t first, std::int64_t last, double x0, double width,
                                    int columns, std::vector<Column>& cols, std::int64_t& read) {
  auto seg = std::lower_bound(m_segments.begin(), m_segments.end(), first,
                              [](const Segment& s, std::int64_t i) { return s.last < i; });
  bool pastEnd = false;
  for (; seg != m_segments.end() && seg->first <= last && !pastEnd; ++seg) {
    const auto segIndex = static_cast<std::uint32_t>(seg - m_segments.begin());
    for (std::int64_t from = std::max(first, seg->first); from <= std::min(last, seg->last) && !pastEnd;
         from += kReadChunk) {
      // Chunks of at most 8192 records, never past the end of the segment or of the range.
      const std::int64_t n = std::min(kReadChunk, std::min(last, seg->last) - from + 1);
      // A failed read ends the pass, keeping what was gathered.
      if (!readRecords(from, n, m_scratch)) return;
      read += n;
      for (std::int64_t k = 0; k < n; ++k) {
        const std::uint8_t* r = m_scratch.data() + k * static_cast<std::int64_t>(kTelemetryRecordSize);
        const double x = seg->x0 + (secondsOf(r) - seg->origin);
        Bucket one;
        one.segment = segIndex;
        one.addRecord(r, x);
        // Example: x0 0, width 2 and x 5 give column 2, which goes into slot 3.
        const double at = std::floor((x - x0) / width);
        if (at < 0) {
          // Only the nearest record before the window is kept, so the line runs to its edge.
          cols.front() = Column{};
          cols.front().add(one, x);
        } else if (at >= columns) {
          cols.back().add(one, x);
          // x never decreases from one record to the next, since backward steps start a segment at
          // or after the last x. So the first record past the window ends the scan.
          pastEnd = true;
        } else {
          cols[static_cast<std::size_t>(at) + 1].add(one, x);
        }
      }
    }
  }
}

// Returns an empty view for an empty or inverted window, or for a log without buckets; fewer than
// one column counts as one.
OverviewView LogOverview::view(double x0, double x1, int columns) {
  OverviewView out;
  columns = std::max(columns, 1);
  if (!(x1 > x0) || m_levels.empty() || m_levels.front().empty()) return out;
  const double width = (x1 - x0) / columns;
  // Two extra slots, for the nearest data before and after the window, so the lines run to its
  // edges.
  std::vector<Column> cols(static_cast<std::size_t>(columns) + 2);

  // The buckets that overlap the window, one more on either side.
  const auto window = [&](const std::vector<Bucket>& level) {
    auto lo = std::lower_bound(level.begin(), level.end(), x0,
                               [](const Bucket& b, double x) { return b.xEnd < x; });
    auto hi = std::upper_bound(level.begin(), level.end(), x1,
                               [](double x, const Bucket& b) { return x < b.xStart; });
    // Widening by one bucket on each side lets the traces continue past the edges.
    if (lo != level.begin()) --lo;
    if (hi != level.end()) ++hi;
    return std::pair{lo, hi};
  };
  const auto& bottom = m_levels.front();
  const auto [lo, hi] = window(bottom);
  if (lo == hi) return out;
  const std::int64_t firstRecord = lo->first;
  const std::int64_t lastRecord = std::prev(hi)->first + std::prev(hi)->count - 1;
  // Counts the records the chosen buckets cover, damaged records between segments included.
  const std::int64_t held = lastRecord - firstRecord + 1;

  const auto columnOf = [&](double x) {
    const double at = std::floor((x - x0) / width);
    return static_cast<std::size_t>(std::clamp(at, -1.0, static_cast<double>(columns)) + 1);
  };
  // Raw records are reread when there are at most 16 per column; 800 columns allow 12800 records.
  if (held <= kRawPerColumn * columns) {
    accumulateRecords(firstRecord, lastRecord, x0, width, columns, cols, out.recordsRead);
  } else {
    int level = 0;
    const double perColumn = static_cast<double>(held) / columns;
    // The level rises while its bucket size stays within twice the records per column, capped at
    // the top level. Example: 1,000,000 records over 1000 columns is 1000 per column. Sizes 128
    // and 512 pass and 2048 does not, so level 2 is used.
    for (double size = kBottomBucket * kFanOut; level + 1 < levels() && size <= 2 * perColumn;
         size *= kFanOut) {
      ++level;
    }
    out.level = level;
    const auto& buckets = m_levels[static_cast<std::size_t>(level)];
    const auto [from, to] = window(buckets);
    for (auto b = from; b != to; ++b) {
      // A bucket is placed at its start, and also at its end when that falls in another column, so
      // both columns get its full range. Positions outside the window clamp to the outer slots.
      const std::size_t a = columnOf(b->xStart);
      const std::size_t e = columnOf(b->xEnd);
      cols[a].add(*b, b->xStart);
      if (e != a) cols[e].add(*b, b->xEnd);
    }
  }

  // Where each non-empty column is drawn: the middle of its pixels, or, for the points outside
  // the window, where they really are.
  std::vector<std::size_t> used;
  std::vector<double> xs;
  for (std::size_t c = 0; c < cols.size(); ++c) {
    if (cols[c].data.count == 0) continue;
    used.push_back(c);
    // The outer slots are drawn at their actual x: the latest point before the window and the
    // earliest point after it.
    if (c == 0) {
      xs.push_back(cols[c].xMax);
    } else if (c == cols.size() - 1) {
      xs.push_back(cols[c].xMin);
    } else {
      xs.push_back(x0 + (static_cast<double>(c) - 0.5) * width);
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t ch = 0; ch < kViewChannelCount; ++ch) {
    auto& trace = out.channels[ch];
    trace.x.reserve(used.size() * 2 + 8);
    trace.y.reserve(used.size() * 2 + 8);
    for (std::size_t k = 0; k < used.size(); ++k) {
      const Column& col = cols[used[k]];
      // A NaN point between columns of different segments breaks the line across a gap or a
      // damaged stretch.
      if (k > 0 && cols[used[k - 1]].segLast != col.segFirst) {
        trace.x.push_back(xs[k]);
        trace.y.push_back(nan);
      }
      // min above max means the channel had no finite value in this column, drawn as a break.
      if (col.data.min[ch] > col.data.max[ch]) {
        trace.x.push_back(xs[k]);
        trace.y.push_back(nan);
        continue;
      }
      trace.x.push_back(xs[k]);
      trace.y.push_back(col.data.min[ch]);
      // A column with a range gets two points at the same x, which draws a vertical stroke.
      if (col.data.max[ch] != col.data.min[ch]) {
        trace.x.push_back(xs[k]);
        trace.y.push_back(col.data.max[ch]);
      }
    }
  }
  // Bands: a column's state holds until the next column of the same segment, or half a column
  // when a gap follows.
  const auto addBand = [](std::vector<BandInterval>& band, double from, double to, int value) {
    // An interval that starts where an equal one ended extends it instead of adding another.
    if (!band.empty() && band.back().value == value && band.back().to == from) {
      band.back().to = to;
    } else {
      band.push_back({from, to, value});
    }
  };
  for (std::size_t k = 0; k < used.size(); ++k) {
    const Column& col = cols[used[k]];
    // Compares segment indexes, so a damaged record or a gap between two columns ends the band at
    // half a column.
    const bool joined = k + 1 < used.size() && cols[used[k + 1]].segFirst == col.segLast;
    const double to = joined ? xs[k + 1] : xs[k] + width / 2;
    const double from = xs[k];
    addBand(out.modes, from, to, col.data.modeMax);
    for (int lamp = 0; lamp < kViewLampCount; ++lamp) {
      if ((col.data.lamps >> lamp & 1) != 0) addBand(out.lamps[static_cast<std::size_t>(lamp)], from, to, 1);
    }
  }
  return out;
}

// Null for an index in no segment or when the read fails; x uses the same formula as open().
std::optional<LogOverview::Reading> LogOverview::readingOfRecord(std::int64_t index) {
  const Segment* seg = segmentOf(index);
  if (seg == nullptr || !readRecords(index, 1, m_scratch)) return std::nullopt;
  Reading reading;
  reading.index = index;
  reading.x = seg->x0 + (secondsOf(m_scratch.data()) - seg->origin);
  reading.record = TelemetryRecord::fromBytes(
      std::span<const std::uint8_t, kTelemetryRecordSize>(m_scratch.data(), kTelemetryRecordSize));
  return reading;
}

// Finds the first bottom bucket whose xEnd reaches x, then rereads it and the bucket before it to
// pick the record nearest in x. On a tie the earlier record wins. Null for an empty log or when
// every read fails.
std::optional<LogOverview::Reading> LogOverview::readingAt(double x) {
  if (m_levels.empty() || m_levels.front().empty()) return std::nullopt;
  const auto& bottom = m_levels.front();
  auto it =
      std::lower_bound(bottom.begin(), bottom.end(), x, [](const Bucket& b, double v) { return b.xEnd < v; });
  std::optional<Reading> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  // The nearest record lies in the first bucket that reaches `x` or in the one before it.
  for (auto b = it == bottom.begin() ? it : std::prev(it); b != bottom.end() && b <= it; ++b) {
    if (!readRecords(b->first, b->count, m_scratch)) continue;
    const Segment& seg = m_segments[b->segment];
    for (std::uint32_t k = 0; k < b->count; ++k) {
      const std::uint8_t* r = m_scratch.data() + static_cast<std::size_t>(k) * kTelemetryRecordSize;
      const double rx = seg.x0 + (secondsOf(r) - seg.origin);
      if (std::abs(rx - x) < bestDistance) {
        bestDistance = std::abs(rx - x);
        best = Reading{b->first + k, rx,
                       TelemetryRecord::fromBytes(
                           std::span<const std::uint8_t, kTelemetryRecordSize>(r, kTelemetryRecordSize))};
      }
    }
  }
  return best;
}

// An index before the first segment gives 0. An index in a damaged stretch or past the end takes
// the previous segment's last record, which is read from the file for its x.
std::optional<double> LogOverview::xOfRecord(std::int64_t index) {
  auto it = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                             [](std::int64_t i, const Segment& s) { return i < s.first; });
  if (it == m_segments.begin()) return m_segments.empty() ? std::nullopt : std::optional<double>(0.0);
  --it;
  const auto reading = readingOfRecord(std::min(index, it->last));
  if (!reading) return std::nullopt;
  return reading->x;
}

}  // namespace zelt
