#include "analysis/run_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelt {
namespace {

constexpr double kTraceStep = 0.02;
// A run must take at least this long; a jump of the GPS speed is no run.
constexpr double kShortestRunSeconds = 0.1;

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// When the measure passed `threshold` between its previous value and its last one.
template <typename Change>
double crossing(const Change& c, double threshold) {
  if (c.value == c.previousValue || c.previousSeconds >= c.seconds) return c.seconds;
  const double f = (threshold - c.previousValue) / (c.value - c.previousValue);
  if (!(f >= 0 && f <= 1)) return c.seconds;
  return c.previousSeconds + f * (c.seconds - c.previousSeconds);
}

}  // namespace

std::string RunKind::name() const {
  std::string text = number(from) + "-" + number(to);
  return source == RunSource::EngineSpeed ? text + " rpm" : text;
}

const std::vector<RunKind>& defaultRunKinds() {
  static const std::vector<RunKind> kinds = {
      {RunSource::Speed, 0, 60},
      {RunSource::Speed, 0, 100},
      {RunSource::Speed, 60, 100},
      {RunSource::EngineSpeed, 2000, 5000},
  };
  return kinds;
}

RunDetector::RunDetector(int log, std::vector<RunKind> kinds, RunLimits limits)
    : m_log(log), m_limits(limits) {
  for (const auto& k : kinds) {
    Tracker t;
    t.kind = k;
    m_trackers.push_back(t);
  }
}

void RunDetector::add(std::int64_t record, const AnalysisSample& s) {
  double speed = std::isfinite(s.vehicleSpeed) ? s.vehicleSpeed : 0.0;
  const double rpm = std::isfinite(s.engineSpeed) ? s.engineSpeed : 0.0;
  if (speed >= m_limits.standstillKmh) m_hasSpeed = true;
  const double dt = s.seconds - m_lastSeconds;
  const bool gap = !m_first && !(dt >= 0 && dt <= m_limits.longestGapSeconds);
  if (speed >= m_limits.standstillKmh || gap || m_first) {
    m_zeroSince = -1;
  } else if (m_zeroSince >= 0 || m_speed >= m_limits.gpsJumpKmh) {
    // No car stops from speed within one reading: the receiver lost its fix. Hold the speed.
    if (m_zeroSince < 0) m_zeroSince = s.seconds;
    if (s.seconds - m_zeroSince < m_limits.fixGapSeconds) speed = m_speed;
  }
  auto note = [&](Change& c, double& last, double value) {
    if (m_first || gap) {
      c = {s.seconds, value, s.seconds, value};
    } else if (value != last) {
      c.previousSeconds = c.seconds;
      c.previousValue = c.value;
      c.seconds = s.seconds;
      c.value = value;
    }
    last = value;
  };
  note(m_speedChange, m_speed, speed);
  note(m_rpmChange, m_rpm, rpm);
  for (auto& t : m_trackers) {
    track(t, record, s, t.kind.source == RunSource::Speed ? speed : rpm, gap);
  }
  m_first = false;
  m_lastSeconds = s.seconds;
}

void RunDetector::track(Tracker& t, std::int64_t record, const AnalysisSample& s, double value, bool gap) {
  const bool bySpeed = t.kind.source == RunSource::Speed;
  const double armBelow = bySpeed && t.kind.from <= 0 ? m_limits.standstillKmh : t.kind.from;
  const bool fullLoad = bySpeed || (s.workMode() == 3 && s.loadPoint >= m_limits.fullLoadPoint);
  const Change& change = bySpeed ? m_speedChange : m_rpmChange;

  if (t.active) {
    const double drop = bySpeed ? m_limits.speedDropKmh : m_limits.rpmDrop;
    const bool stoppedAgain = bySpeed && value < m_limits.standstillKmh;
    const bool broken = gap || stoppedAgain || value < t.peak - drop || !fullLoad ||
                        s.seconds - t.startSeconds > m_limits.longestRunSeconds;
    if (broken) {
      t.active = false;
    } else {
      t.peak = std::max(t.peak, value);
      ++t.records;
      t.advanceSum += s.advanceAngle;
      t.coolantSum += s.coolantTemperature;
      t.supplySum += s.supplyVoltage;
      auto& trace = t.run.trace;
      const double at = s.seconds - t.startSeconds;
      if (value >= t.kind.to) {
        t.active = false;
        t.armed = false;
        const double end = crossing(change, t.kind.to);
        t.run.lastRecord = record;
        t.run.seconds = end - t.startSeconds;
        trace.push_back({at, value});
        if (t.run.seconds >= kShortestRunSeconds) {
          const auto n = static_cast<double>(t.records);
          t.run.meanAdvance = t.advanceSum / n;
          t.run.meanCoolant = t.coolantSum / n;
          t.run.meanSupplyVoltage = t.supplySum / n;
          m_found.push_back(std::move(t.run));
        }
        t.run = {};
        return;
      }
      if (trace.empty() || (value != trace.back().value && at - trace.back().seconds >= kTraceStep)) {
        trace.push_back({at, value});
      }
      return;
    }
  }
  if (value < armBelow) {
    t.armed = true;
    return;
  }
  if (!t.armed) return;
  // At or above the start of the run, coming from below it.
  t.armed = false;
  if (!fullLoad || gap) return;
  if (bySpeed && t.kind.from <= 0 && value >= m_limits.gpsJumpKmh) return;  // moving already
  t.active = true;
  t.startSeconds = t.kind.from <= 0 && bySpeed ? s.seconds : crossing(change, t.kind.from);
  t.peak = value;
  t.records = 1;
  t.advanceSum = s.advanceAngle;
  t.coolantSum = s.coolantTemperature;
  t.supplySum = s.supplyVoltage;
  t.run = {};
  t.run.kind = t.kind;
  t.run.log = m_log;
  t.run.firstRecord = record;
  t.run.trace.push_back({s.seconds - t.startSeconds, value});
  if (value >= t.kind.to) {
    // Reached in one step: the run takes no time at all and counts for nothing.
    t.active = false;
  }
}

std::vector<AccelerationRun> RunDetector::finish() {
  std::vector<AccelerationRun> kept;
  for (auto& run : m_found) {
    if ((run.kind.source == RunSource::Speed) == m_hasSpeed) kept.push_back(std::move(run));
  }
  m_found.clear();
  return kept;
}

}  // namespace zelt
