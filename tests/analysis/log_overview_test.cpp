/*
 * Tests LogOverview, which opens a telemetry log file and reports its record counts. It also gives
 * notes on damaged or cut-short data, the time gaps and label changes, and views of a time range
 * drawn over a number of columns. Helpers write records or raw bytes into a temporary folder; each
 * test opens the file and checks the counts, notes and gaps, or the traces, lamp bands and mode
 * bands a view returns. Wide views come from a precomputed pyramid of levels, while close views
 * read records from the file and report how many in recordsRead.
 */
#include "analysis/log_overview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "analysis/analysis_test_support.h"
#include "text/log_view_texts.h"
#include "text/monitor_texts.h"

namespace zelt {
namespace {

// A steady drive of `count` records, 50 ms apart, at 2000 rpm.
std::vector<TelemetryRecord> steadyDrive(int count, double startSeconds = 0) {
  std::vector<TelemetryRecord> records;
  for (int i = 0; i < count; ++i) records.push_back(runningRecord(startSeconds + i * 0.05, 2000, 5, 20));
  return records;
}

std::filesystem::path writeFile(const AnalysisFolder& folder, const std::string& name,
                                const std::string& bytes) {
  const auto path = folder / name;
  // The temporary stream is flushed and closed at the end of the statement, so the file is whole
  // before the caller opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The least and greatest finite values a trace draws between x0 and x1.
std::pair<double, double> drawnRange(const ChannelTrace& trace, double x0, double x1) {
  // An empty range stays at (+inf, -inf), which callers test with isfinite to mean nothing was
  // drawn; NaN points are line breaks and are skipped.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (std::size_t i = 0; i < trace.x.size(); ++i) {
    if (trace.x[i] < x0 || trace.x[i] > x1 || std::isnan(trace.y[i])) continue;
    lo = std::min(lo, trace.y[i]);
    hi = std::max(hi, trace.y[i]);
  }
  return {lo, hi};
}

// Each break in a drawn line is one NaN y value, so counting NaNs counts breaks.
std::size_t breaks(const ChannelTrace& trace) {
  return static_cast<std::size_t>(
      std::count_if(trace.y.begin(), trace.y.end(), [](double y) { return std::isnan(y); }));
}

const ChannelTrace& rpmTrace(const OverviewView& view) {
  // Channels are indexed by their ViewChannel value.
  return view.channels[static_cast<std::size_t>(ViewChannel::EngineSpeed)];
}

TEST(LogOverview, ASoundLogOpensWithItsLengthAndNoNotes) {
  AnalysisFolder folder;
  writeLog(folder / "drive.zfl", steadyDrive(200));
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "drive.zfl", error)) << error;
  EXPECT_EQ(log.recordCount(), 200);
  EXPECT_EQ(log.goodRecords(), 200);
  // 200 records 50 ms apart span 199 steps: 9.95 s.
  EXPECT_NEAR(log.duration(), 199 * 0.05, 1e-6);
  EXPECT_TRUE(log.notes().empty());
  EXPECT_TRUE(log.gaps().empty());
  EXPECT_FALSE(log.hasCalibration());
}

TEST(LogOverview, AOneRecordSpikeIsDrawnAtEveryZoom) {
  // 100 000 records make a pyramid of several levels; the spike must survive every one of them,
  // and the view must draw exactly the values the records hold.
  AnalysisFolder folder;
  auto records = steadyDrive(100'000);
  records[61'234].engineSpeed = 7777;
  records[61'235].engineSpeed = 111;
  writeLog(folder / "long.zfl", records);
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "long.zfl", error)) << error;
  ASSERT_GE(log.levels(), 3);
  // The spike sits at record 61 234's time, 3061.7 s.
  const double spikeX = 61'234 * 0.05;
  struct Zoom {
    double halfWidth;
    int columns;
    bool fromRecords;
  };
  // Wide zooms use a level: 6000 s over 800 columns is 150 records a column, and 120 s over 50
  // columns is 48. Narrow zooms read records: 40 s over 1500 columns is 800 records, under one a
  // column.
  for (const Zoom zoom : {Zoom{3000, 800, false}, Zoom{600, 1000, false}, Zoom{60, 50, false},
                          Zoom{20, 1500, true}, Zoom{0.2, 1000, true}}) {
    SCOPED_TRACE(zoom.halfWidth);
    const double x0 = std::max(0.0, spikeX - zoom.halfWidth);
    const double x1 = spikeX + zoom.halfWidth;
    const OverviewView view = log.view(x0, x1, zoom.columns);
    EXPECT_EQ(view.level < 0, zoom.fromRecords);
    const auto [lo, hi] = drawnRange(rpmTrace(view), x0, x1);
    // The spike and its low neighbour are both drawn, so each column must keep its least and
    // greatest value.
    EXPECT_EQ(hi, 7777);
    EXPECT_EQ(lo, 111);
    EXPECT_EQ(breaks(rpmTrace(view)), 0u);
    // A view reads no more records than a few per column.
    EXPECT_LE(view.recordsRead, 16 * zoom.columns + 64);
  }
  // The whole log in 1000 columns reads nothing from the file and draws at most two points a
  // column and the two beyond the edges.
  const OverviewView whole = log.view(0, log.duration(), 1000);
  EXPECT_EQ(whole.recordsRead, 0);
  // 1002 is the 1000 columns plus one beyond each edge, each with at most a least and a greatest
  // point.
  EXPECT_LE(rpmTrace(whole).x.size(), 2u * 1002u);
}

TEST(LogOverview, GapsInTheRecordsBreakTheLinesAndTheClockGoingBackNeverRunsTheAxisBack) {
  AnalysisFolder folder;
  auto records = steadyDrive(100);                            // 0 .. 4.95 s
  for (auto r : steadyDrive(100, 20)) records.push_back(r);   // a 15 s gap
  for (auto r : steadyDrive(100, 10)) records.push_back(r);   // the clock went back 15 s
  for (auto r : steadyDrive(50, 7200)) records.push_back(r);  // two hours later
  writeLog(folder / "gaps.zfl", records);
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "gaps.zfl", error)) << error;
  ASSERT_EQ(log.gaps().size(), 3u);
  EXPECT_EQ(log.gaps()[0].index, 100);
  // The first gap is drawn at its real length: 20 - 4.95 = 15.05 s.
  EXPECT_NEAR(log.gaps()[0].xAfter - log.gaps()[0].xBefore, 15.05, 1e-6);
  EXPECT_EQ(log.gaps()[1].index, 200);
  EXPECT_LT(log.gaps()[1].realSeconds, 0);
  // A step back in time is drawn with no width, so x never decreases.
  EXPECT_NEAR(log.gaps()[1].xAfter, log.gaps()[1].xBefore, 1e-9);
  EXPECT_EQ(log.gaps()[2].index, 300);
  // A gap of over 7000 s is shortened to one minute on the axis.
  EXPECT_NEAR(log.gaps()[2].xAfter - log.gaps()[2].xBefore, 60, 1e-9);  // drawn a minute wide
  EXPECT_GT(log.gaps()[2].realSeconds, 7000);
  for (const int columns : {50, 2000}) {
    const OverviewView view = log.view(0, log.duration(), columns);
    // With 50 columns the backward step can fall in the same column as a neighbouring break, so
    // only two breaks are certain.
    EXPECT_GE(breaks(rpmTrace(view)), 2u) << columns;  // the back step may share a column
    const auto& xs = rpmTrace(view).x;
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  }
  // Within the first gap nothing is drawn.
  const OverviewView inside = log.view(6, 18, 100);
  const auto [lo, hi] = drawnRange(rpmTrace(inside), 6, 18);
  EXPECT_FALSE(std::isfinite(lo) || std::isfinite(hi));
}

TEST(LogOverview, RecordsWithADamagedTimeAreLeftOutAsAGapWithANote) {
  AnalysisFolder folder;
  auto records = steadyDrive(100);
  records[40].timestamp = std::numeric_limits<double>::quiet_NaN();
  records[41].timestamp = -5;
  records[42].timestamp = 1e300;
  records[41].engineSpeed = 9999;  // never drawn: its time is unknown
  writeLog(folder / "damaged.zfl", records);
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "damaged.zfl", error)) << error;
  EXPECT_EQ(log.recordCount(), 100);
  // The three records with a NaN, negative or huge time are left out: 100 - 3 = 97.
  EXPECT_EQ(log.goodRecords(), 97);
  EXPECT_EQ(log.damagedRecords(), 3);
  ASSERT_EQ(log.gaps().size(), 1u);
  // The gap is placed at record 43, the first good record after the damaged three.
  EXPECT_EQ(log.gaps()[0].index, 43);
  ASSERT_EQ(log.notes().size(), 1u);
  EXPECT_NE(log.notes()[0].find("3"), std::string::npos);
  const OverviewView view = log.view(0, log.duration(), 3000);
  // Record 41's 9999 rpm never shows, so the greatest drawn value stays 2000.
  EXPECT_EQ(drawnRange(rpmTrace(view), 0, log.duration()).second, 2000);
  EXPECT_EQ(breaks(rpmTrace(view)), 1u);
  EXPECT_FALSE(log.readingOfRecord(41).has_value());
  ASSERT_TRUE(log.xOfRecord(41).has_value());
  // A damaged record takes the x of the last good record before it, record 39 at 1.95 s, though it
  // has no reading.
  EXPECT_NEAR(*log.xOfRecord(41), 39 * 0.05, 1e-6);
}

TEST(LogOverview, ACutShortLogOpensUpToItsLastWholeRecordWithANote) {
  AnalysisFolder folder;
  writeLog(folder / "cut.zfl", steadyDrive(10));
  {
    std::ofstream out(folder / "cut.zfl", std::ios::binary | std::ios::app);
    // 50 bytes are too few to make another whole record.
    out << std::string(50, '\x7F');
  }
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "cut.zfl", error)) << error;
  EXPECT_EQ(log.recordCount(), 10);
  EXPECT_EQ(log.trailingBytes(), 50u);
  ASSERT_EQ(log.notes().size(), 1u);
  EXPECT_NE(log.notes()[0].find("50"), std::string::npos);
  // Only the ten whole records count: 9 * 0.05 = 0.45 s.
  EXPECT_NEAR(log.duration(), 0.45, 1e-6);
}

TEST(LogOverview, AFileThatIsNotALogIsRefusedWithTheReason) {
  AnalysisFolder folder;
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"text.zfl", "just some text, not a log at all"},
      {"magic6.zfl", std::string("ZTFL00") + "9" + std::string(1, '\0') + std::string(104, '\0')},
      {"empty.zfl", ""},
      // The flag promises a calibration set the file is too short to hold.
      {"cutcal.zfl", std::string("ZTFL008") + std::string(1, '\1') + std::string(1000, '\0')},
  };
  // Text, a wrong header, no bytes and a short calibration set all give the same
  // kLogFormatMismatch message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogOverview log;
    std::string error;
    EXPECT_FALSE(log.open(writeFile(folder, c.name, c.bytes), error));
    EXPECT_EQ(error, kLogFormatMismatch);
  }
  LogOverview log;
  std::string error;
  EXPECT_FALSE(log.open(folder / "missing.zfl", error));
  // rfind at position 0 checks that the error begins with the prefix: a missing file is an open
  // failure, not a format mismatch.
  EXPECT_EQ(error.rfind(kLogOpenFailedPrefix, 0), 0u) << error;
}

TEST(LogOverview, ALogWithOnlyItsHeaderOpensEmptyWithANote) {
  AnalysisFolder folder;
  LogOverview log;
  std::string error;
  ASSERT_TRUE(
      log.open(writeFile(folder, "header.zfl", std::string("ZTFL008") + std::string(1, '\0')), error));
  EXPECT_EQ(log.recordCount(), 0);
  ASSERT_EQ(log.notes().size(), 1u);
  EXPECT_EQ(log.notes()[0], kLogViewEmpty);
  // An empty log draws nothing and has no reading at any moment.
  EXPECT_TRUE(rpmTrace(log.view(0, 10, 100)).x.empty());
  EXPECT_FALSE(log.readingAt(3).has_value());
}

TEST(LogOverview, LabelChangesBecomeMarksAtTheRecordThatFirstCarriesThem) {
  AnalysisFolder folder;
  auto records = steadyDrive(30);
  // Records 0 to 9 keep the default count, 10 to 19 carry 1 and 20 to 29 carry 2, so there are two
  // changes.
  for (int i = 10; i < 30; ++i) records[static_cast<std::size_t>(i)].labelCount = i < 20 ? 1 : 2;
  writeLog(folder / "labels.zfl", records);
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "labels.zfl", error)) << error;
  ASSERT_EQ(log.labels().size(), 2u);
  // Only the first record with a new count makes a mark; record 10 lies at 0.5 s.
  EXPECT_EQ(log.labels()[0].index, 10);
  EXPECT_EQ(log.labels()[0].count, 1);
  EXPECT_NEAR(log.labels()[0].x, 0.5, 1e-6);
  EXPECT_EQ(log.labels()[1].index, 20);
  EXPECT_EQ(log.labels()[1].count, 2);
}

TEST(LogOverview, LampsAndWorkModeAreBandsOverTheStretchesTheyHold) {
  AnalysisFolder folder;
  auto records = steadyDrive(100);
  for (int i = 0; i < 100; ++i) {
    auto& r = records[static_cast<std::size_t>(i)];
    if (i >= 20 && i < 40) r.flagByte = 0x04;   // rev limiter
    if (i >= 60 && i < 70) r.errorByte = 0x80;  // watchdog reset
    r.modeByte = i < 10 ? 1 : 3;
  }
  writeLog(folder / "lamps.zfl", records);
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "lamps.zfl", error)) << error;
  const OverviewView view = log.view(0, log.duration(), 1000);
  const auto& rev = view.lamps[static_cast<std::size_t>(ViewLamp::RevLimiter)];
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_NEAR(rev[0].from, 1.0, 0.01);
  // Records 20 to 39 hold the lamp, so the band runs from record 20 at 1.0 s to record 40 at 2.0
  // s.
  EXPECT_NEAR(rev[0].to, 2.0, 0.01);  // held until the next record
  const auto& wdt = view.lamps[static_cast<std::size_t>(ViewLamp::WatchdogReset)];
  ASSERT_EQ(wdt.size(), 1u);
  // The watchdog band starts at record 60, 3.0 s.
  EXPECT_NEAR(wdt[0].from, 3.0, 0.01);
  EXPECT_TRUE(view.lamps[static_cast<std::size_t>(ViewLamp::IdleSwitch)].empty());
  ASSERT_EQ(view.modes.size(), 2u);
  EXPECT_EQ(view.modes[0].value, 1);
  EXPECT_EQ(view.modes[1].value, 3);
  // Mode 1 covers records 0 to 9; mode 3 starts at record 10, 0.5 s.
  EXPECT_NEAR(view.modes[1].from, 0.5, 0.01);
}

TEST(LogOverview, TheReadingAtAMomentIsTheNearestRecordShown) {
  AnalysisFolder folder;
  auto records = steadyDrive(100);
  for (int i = 0; i < 100; ++i) records[static_cast<std::size_t>(i)].engineSpeed = 1000.0F + i;
  writeLog(folder / "cursor.zfl", records);
  LogOverview log;
  std::string error;
  ASSERT_TRUE(log.open(folder / "cursor.zfl", error)) << error;
  struct Case {
    double x;
    std::int64_t index;
  };
  for (const Case c :
       {Case{-3, 0}, Case{0.0, 0}, Case{1.62, 32}, Case{1.58, 32}, Case{1.574, 31}, Case{99, 99}}) {
    SCOPED_TRACE(c.x);
    const auto reading = log.readingAt(c.x);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->index, c.index);
    // Engine speed 1000 + i identifies which record the reading came from.
    EXPECT_EQ(reading->record.engineSpeed, 1000.0F + static_cast<float>(c.index));
    EXPECT_NEAR(reading->x, static_cast<double>(c.index) * 0.05, 1e-6);
  }
}

}  // namespace
}  // namespace zelt
