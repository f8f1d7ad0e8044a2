#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "analysis/log_stream.h"

namespace zelt {

// What a run is measured by: the GPS speed (km/h) or the engine speed (rpm).
enum class RunSource { Speed, EngineSpeed };

// One kind of run: from one speed to another.
struct RunKind {
  RunSource source = RunSource::Speed;
  double from = 0;
  double to = 0;
  // "0-100", "60-100", "2000-5000 rpm".
  [[nodiscard]] std::string name() const;
  // As the windows show it, with the unit: "0-100 км/ч", "2000-5000 об/мин".
  [[nodiscard]] std::string caption() const;
  bool operator==(const RunKind&) const = default;
};

// The kinds looked for: 0-60, 0-100, 60-100 km/h by GPS, and 2000-5000 rpm at full load.
[[nodiscard]] const std::vector<RunKind>& defaultRunKinds();

struct TracePoint {
  double seconds = 0;  // from the start of the run
  double value = 0;    // km/h or rpm
};

// One acceleration run found in a log.
struct AccelerationRun {
  RunKind kind;
  int log = 0;                   // index of the log among those analysed
  std::int64_t firstRecord = 0;  // record numbers in the log, from 0
  std::int64_t lastRecord = 0;
  double startSeconds = 0;  // when the run started, on the log's clock (AnalysisSample::seconds)
  double seconds = 0;
  double meanAdvance = 0;
  double meanCoolant = 0;
  double meanSupplyVoltage = 0;
  // Speed (or engine speed) against time, at most one point every 20 ms.
  std::vector<TracePoint> trace;
};

// Limits of a run. A run ends unfinished when the speed falls back by more than the drop (a
// braking, a gear change), when it takes longer than the longest run, at a gap in the records,
// or, for engine-speed runs, when the load leaves full load or the engine leaves work mode.
struct RunLimits {
  double standstillKmh = 1.0;  // below this the car stands
  double speedDropKmh = 5.0;
  double rpmDrop = 300.0;
  double fullLoadPoint = 14.0;  // load point from which the load counts as full
  double longestRunSeconds = 60.0;
  double longestGapSeconds = 1.0;
  // A GPS receiver without a fix reads zero. A fall to zero from this speed or more is taken for
  // such a gap, and the last speed is held for as long as it lasts, up to `fixGapSeconds`; and a
  // car whose first reading after zero is above it, with no launch in the records before, was
  // moving already (no standing start).
  double gpsJumpKmh = 25.0;
  double fixGapSeconds = 3.0;
  // Nor does a car stop with the throttle open: a fall to zero at this load point or more is a
  // lost fix whatever the speed was.
  double openThrottleLoadPoint = 8.0;
  // The launch shows in the engine's records: the work mode changes to "Работа", the load point
  // rises by more than this, or the engine speed moves further than this from where it rested.
  double launchLoadRise = 0.25;
  double launchRpmChange = 100.0;
  // Two GPS readings with engine-speed-to-speed ratios this close (relative) were in one gear.
  double gearRatioTolerance = 0.08;
};

// True when the step from one record to the next is a gap in the recording: longer than the
// limit. Time stamps keep milliseconds and OLE dates lose a little of them, so a step of exactly
// the limit stays no gap.
[[nodiscard]] inline bool isRecordGap(double step, double limit) {
  return step > limit + 5e-4;
}

// Finds runs in one log, record by record. Speed runs and engine-speed runs are both tracked;
// finish() keeps the speed runs when the log carries GPS speed, the engine-speed runs when not.
//
// The GPS speed changes about once a second while the engine's records come many times a
// second. Between two readings the speed is placed from the engine: in one gear the speed
// follows the engine speed, and a standing start begins where the engine's records show the
// launch (work mode, load, engine speed leaving their resting values, or the engine speed
// falling as the clutch bites). Speed runs are therefore tracked one reading behind the records.
class RunDetector {
 public:
  explicit RunDetector(int log, std::vector<RunKind> kinds = defaultRunKinds(), RunLimits limits = {});
  void add(std::int64_t record, const AnalysisSample& sample);
  // The runs of the log, in the order they ended.
  [[nodiscard]] std::vector<AccelerationRun> finish();
  [[nodiscard]] bool hasSpeed() const { return m_hasSpeed; }

 private:
  struct Tracker {
    RunKind kind;
    bool armed = false;
    bool active = false;
    AccelerationRun run;
    double startSeconds = 0;
    double peak = 0;
    std::uint64_t records = 0;
    double advanceSum = 0, coolantSum = 0, supplySum = 0;
  };
  // One record as the trackers see it: its time on the log's clock (never earlier than the
  // record before), the value of the tracker's measure, and when that value was reached.
  struct Point {
    std::int64_t record = 0;
    AnalysisSample sample;
    double seconds = 0;
    double value = 0;
    double valueSeconds = 0;  // when the value held: a GPS reading's own time, else the record's
    bool gap = false;
    double leftAt = -1;          // a standing start: when the car left, -1 when not known here
    bool movingAlready = false;  // the first reading after zero found the car moving
  };
  // A record waiting for the next GPS reading.
  struct Pending {
    Point point;
    double reading = 0;       // the raw (fix-held) GPS speed of the record
    bool isReading = false;   // the speed changed at this record
    double readingSeconds = 0;  // when the reading came: between this record and the one before
    double readingRpm = 0;      // the engine speed then
  };
  void track(Tracker& t, const Point& p, double previousSeconds, double previousValue);
  void addSpeed(Pending entry);
  void placeBetweenReadings();
  void emitSpeed(std::size_t count);
  [[nodiscard]] double launchTime(std::size_t from, std::size_t to) const;

  int m_log = 0;
  RunLimits m_limits;
  std::vector<Tracker> m_trackers;
  std::vector<AccelerationRun> m_found;
  bool m_hasSpeed = false;
  bool m_first = true;
  bool m_clockKnown = true;
  double m_lastSeconds = 0;
  double m_speed = 0;       // the last raw GPS speed
  double m_zeroSince = -1;  // when the GPS speed fell to zero from a speed, -1 when it did not
  // Engine-speed runs: the last change of the engine speed.
  double m_rpm = 0, m_rpmSeconds = 0, m_previousRpm = 0, m_previousRpmSeconds = 0;
  // Speed runs: records since the last GPS reading, the first of them being that reading.
  std::deque<Pending> m_pending;
  double m_emittedSeconds = 0, m_emittedValue = 0;
  double m_readingPeriod = 1.0;  // typical time between GPS readings
  double m_creepSince = -1;      // when the speed rose above zero but stayed below the standstill
  std::vector<double> m_readingIntervals;
};

}  // namespace zelt
