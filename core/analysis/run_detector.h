#pragma once

#include <cstdint>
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
  // car whose first reading after zero is above it was moving already (no standing start).
  double gpsJumpKmh = 25.0;
  double fixGapSeconds = 3.0;
};

// Finds runs in one log, record by record. Speed runs and engine-speed runs are both tracked;
// finish() keeps the speed runs when the log carries GPS speed, the engine-speed runs when not.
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
  void track(Tracker& t, std::int64_t record, const AnalysisSample& s, double value, bool gap);

  int m_log = 0;
  RunLimits m_limits;
  std::vector<Tracker> m_trackers;
  std::vector<AccelerationRun> m_found;
  bool m_hasSpeed = false;
  bool m_first = true;
  double m_lastSeconds = 0;
  // The last change of each measure: its time and value before and after, for the time at
  // which a threshold was crossed (GPS speed changes about once a second, not every record).
  struct Change {
    double seconds = 0;
    double value = 0;
    double previousSeconds = 0;
    double previousValue = 0;
  };
  Change m_speedChange, m_rpmChange;
  double m_speed = 0, m_rpm = 0;
  double m_zeroSince = -1;  // when the GPS speed fell to zero from a speed, -1 when it did not
};

}  // namespace zelt
