#include "analysis/run_detector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/analysis_texts.h"

namespace zelt {
namespace {

constexpr double kTraceStep = 0.02;
// A run must take at least this long; a jump of the GPS speed is no run.
constexpr double kShortestRunSeconds = 0.1;
// No car leaves faster than this (km/h a second, about 1.7 g): a launch placed so late that the
// first reading would need more is not believed.
constexpr double kFastestLaunchKmhPerSecond = 60.0;
// Below this engine speed, or below this road speed, no gear ratio is read.
constexpr double kLowestRatioRpm = 400.0;
constexpr double kLowestRatioKmh = 5.0;
// Readings kept to learn how often the GPS speed comes.
constexpr std::size_t kReadingIntervalsKept = 9;

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

double finiteOr0(float v) {
  return std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

// When the measure passed `threshold` on its way from (t0, v0) to (t1, v1).
double crossing(double t0, double v0, double t1, double v1, double threshold) {
  if (v1 == v0 || t0 >= t1) return t1;
  const double f = (threshold - v0) / (v1 - v0);
  if (!(f >= 0 && f <= 1)) return t1;
  return t0 + f * (t1 - t0);
}

}  // namespace

std::string RunKind::name() const {
  std::string text = number(from) + "-" + number(to);
  return source == RunSource::EngineSpeed ? text + " rpm" : text;
}

std::string RunKind::caption() const {
  return number(from) + "-" + number(to) +
         std::string(source == RunSource::EngineSpeed ? kRunRpmUnit : kRunSpeedUnit);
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
  double speed = finiteOr0(s.vehicleSpeed);
  const double rpm = finiteOr0(s.engineSpeed);
  if (speed >= m_limits.standstillKmh) m_hasSpeed = true;
  // A record stamped a little earlier than the one before takes no time: runs are timed by the
  // clock as it moved on. A clock set back by more than a gap is a gap.
  // A stamp that is no number is a gap on both sides.
  const bool known = std::isfinite(s.seconds);
  const bool setBack = !m_first && isRecordGap(m_lastSeconds - s.seconds, m_limits.longestGapSeconds);
  const double seconds = !known ? m_lastSeconds
                         : m_first || setBack || !m_clockKnown ? s.seconds
                                                               : std::max(s.seconds, m_lastSeconds);
  const bool gap = !m_first && (!known || !m_clockKnown || setBack ||
                                isRecordGap(seconds - m_lastSeconds, m_limits.longestGapSeconds));
  m_clockKnown = known;
  if (speed >= m_limits.standstillKmh || gap || m_first) {
    m_zeroSince = -1;
  } else if (m_zeroSince >= 0 || m_speed >= m_limits.gpsJumpKmh ||
             (m_speed > 0 && finiteOr0(s.loadPoint) >= m_limits.openThrottleLoadPoint)) {
    // No car stops from speed within one reading, nor with the throttle open: the receiver lost
    // its fix. Hold the speed.
    if (m_zeroSince < 0) m_zeroSince = seconds;
    if (seconds - m_zeroSince < m_limits.fixGapSeconds) speed = m_speed;
  }

  Point point;
  point.record = record;
  point.sample = s;
  point.seconds = seconds;
  point.valueSeconds = seconds;
  point.gap = gap;

  // Engine-speed runs, at once: the engine speed comes with every record.
  const double lastRpm = m_rpm;
  if (m_first || gap) {
    m_rpm = m_previousRpm = rpm;
    m_rpmSeconds = m_previousRpmSeconds = seconds;
  } else if (rpm != m_rpm) {
    m_previousRpm = m_rpm;
    m_previousRpmSeconds = m_rpmSeconds;
    m_rpm = rpm;
    m_rpmSeconds = seconds;
  }
  point.value = rpm;
  for (auto& t : m_trackers) {
    if (t.kind.source == RunSource::EngineSpeed) track(t, point, m_previousRpmSeconds, m_previousRpm);
  }

  // Speed runs, once the next GPS reading has come.
  Pending entry;
  point.value = speed;
  entry.point = point;
  entry.reading = speed;
  entry.isReading = !m_first && !gap && speed != m_speed;
  entry.readingSeconds = entry.isReading ? (m_lastSeconds + seconds) / 2 : seconds;
  entry.readingRpm = entry.isReading ? (lastRpm + rpm) / 2 : rpm;
  entry.point.valueSeconds = entry.readingSeconds;
  // A car that creeps (a reading above zero but below the standstill) has not left yet as far
  // as the runs go, but may have started to: the launch is looked for from before the creep.
  if (speed <= 0 || gap) {
    m_creepSince = -1;
  } else if (speed < m_limits.standstillKmh && m_creepSince < 0) {
    m_creepSince = entry.readingSeconds;
  }
  m_speed = speed;
  m_first = false;
  m_lastSeconds = seconds;
  addSpeed(entry);
  if (speed >= m_limits.standstillKmh) m_creepSince = -1;
}

void RunDetector::addSpeed(Pending entry) {
  if (entry.point.gap) emitSpeed(m_pending.size());  // what came before the gap goes as it was
  // Readings below the standstill after one below it change nothing for the runs.
  const double standstill = m_limits.standstillKmh;
  const bool reading = entry.isReading && !m_pending.empty() &&
                       !(entry.reading < standstill && m_pending.front().reading < standstill);
  m_pending.push_back(entry);
  if (reading) {
    placeBetweenReadings();
    emitSpeed(m_pending.size() - 1);
    return;
  }
  // No reading for a while (a steady speed, a standing car): the speed was held; only the
  // stretch in which the next reading's launch could lie waits.
  const double keep = 3 * m_readingPeriod + 0.5;
  while (m_pending.size() > 1 && m_pending[1].point.seconds < entry.point.seconds - keep) {
    emitSpeed(1);
    auto& anchor = m_pending.front();
    anchor.readingSeconds = anchor.point.seconds;
    anchor.readingRpm = finiteOr0(anchor.point.sample.engineSpeed);
    anchor.isReading = false;
  }
}

void RunDetector::placeBetweenReadings() {
  const std::size_t n = m_pending.size() - 1;
  Pending& a = m_pending.front();
  Pending& b = m_pending.back();
  const double tA = a.readingSeconds, vA = a.reading;
  const double tB = b.readingSeconds, vB = b.reading;
  if (a.isReading && tB > tA) {
    m_readingIntervals.push_back(tB - tA);
    if (m_readingIntervals.size() > kReadingIntervalsKept) m_readingIntervals.erase(m_readingIntervals.begin());
    auto sorted = m_readingIntervals;
    std::sort(sorted.begin(), sorted.end());
    m_readingPeriod = std::clamp(sorted[sorted.size() / 2], 0.05, 2.0);
  }
  const double standstill = m_limits.standstillKmh;
  auto rpmOf = [&](std::size_t i) { return finiteOr0(m_pending[i].point.sample.engineSpeed); };
  auto timeOf = [&](std::size_t i) { return m_pending[i].point.seconds; };
  auto linear = [&](double t, double t0, double v0, double t1, double v1) {
    return t1 > t0 ? v0 + (v1 - v0) * std::clamp((t - t0) / (t1 - t0), 0.0, 1.0) : v1;
  };

  if (vA < standstill && vB >= standstill) {
    // A standing start: the car left where the engine's records show the launch.
    // Since the last reading at a standstill: one period before the first reading that moved,
    // or two where that reading was lost.
    std::size_t from = 0;
    const double lookFrom = (m_creepSince >= 0 ? m_creepSince : tB) - (2 * m_readingPeriod + 0.25);
    while (from + 1 < n && timeOf(from) < lookFrom) ++from;
    double left = launchTime(from, n);
    if (left >= 0 && !(tB > left && vB / (tB - left) <= kFastestLaunchKmhPerSecond)) left = -1;
    if (left < 0) {
      if (vB >= m_limits.gpsJumpKmh) {
        b.point.movingAlready = true;  // moving while the receiver had no fix
        return;
      }
      left = tB;
    }
    for (std::size_t i = 1; i <= n; ++i) {
      auto& p = m_pending[i].point;
      p.leftAt = left;
      if (i < n) p.value = p.seconds < left ? 0.0 : linear(p.seconds, left, 0.0, tB, vB);
    }
    return;
  }

  std::vector<double> placed(n + 1, 0.0);
  for (std::size_t i = 1; i < n; ++i) placed[i] = linear(timeOf(i), tA, vA, tB, vB);
  const bool ratios = vA >= kLowestRatioKmh && vB >= kLowestRatioKmh && a.readingRpm >= kLowestRatioRpm &&
                      b.readingRpm >= kLowestRatioRpm;
  if (ratios && n > 1) {
    // In a gear the speed follows the engine speed: km/h per rpm at either reading.
    const double rA = vA / a.readingRpm;
    const double rB = vB / b.readingRpm;
    if (std::abs(rB - rA) <= m_limits.gearRatioTolerance * std::max(rA, rB)) {
      for (std::size_t i = 1; i < n; ++i) placed[i] = linear(timeOf(i), tA, rA, tB, rB) * rpmOf(i);
    } else if (rB > rA) {
      // A change up in between: the old gear up to the engine's peak, the new one from the low
      // after it, and the speed carried across the change.
      std::size_t peak = 0;
      for (std::size_t i = 1; i <= n; ++i)
        if (rpmOf(i) > rpmOf(peak)) peak = i;
      std::size_t low = peak;
      for (std::size_t i = peak + 1; i <= n; ++i)
        if (rpmOf(i) < rpmOf(low)) low = i;
      const bool changedUp = peak > 0 && low > peak && rpmOf(peak) - rpmOf(low) >= m_limits.rpmDrop;
      for (std::size_t i = 1; i < n && changedUp; ++i) {
        if (i <= peak) {
          placed[i] = rA * rpmOf(i);
        } else if (i >= low) {
          placed[i] = rB * rpmOf(i);
        } else {
          placed[i] = linear(timeOf(i), timeOf(peak), rA * rpmOf(peak), timeOf(low), rB * rpmOf(low));
        }
      }
    }
  }
  const double lo = std::min(vA, vB), hi = std::max(vA, vB);
  for (std::size_t i = 1; i < n; ++i) m_pending[i].point.value = std::clamp(placed[i], lo, hi);
}

double RunDetector::launchTime(std::size_t from, std::size_t to) const {
  const AnalysisSample& rest = m_pending[from].point.sample;
  const double restLoad = finiteOr0(rest.loadPoint);
  const double restRpm = finiteOr0(rest.engineSpeed);
  auto loadOf = [&](std::size_t i) { return finiteOr0(m_pending[i].point.sample.loadPoint); };
  auto rpmOf = [&](std::size_t i) { return finiteOr0(m_pending[i].point.sample.engineSpeed); };
  auto timeOf = [&](std::size_t i) { return m_pending[i].point.seconds; };
  auto between = [&](std::size_t i) { return (timeOf(i - 1) + timeOf(i)) / 2; };

  // The engine left its rest and worked on up to the reading: work mode "Работа", a higher load,
  // another engine speed. Only the last such stretch counts (a blip of the throttle before it
  // came back to rest).
  auto working = [&](std::size_t i) {
    return (rest.workMode() != 3 && m_pending[i].point.sample.workMode() == 3) ||
           loadOf(i) > restLoad + m_limits.launchLoadRise ||
           std::abs(rpmOf(i) - restRpm) > m_limits.launchRpmChange;
  };
  std::size_t moved = 0;
  if (working(to)) {
    moved = to;
    while (moved - 1 > from && working(moved - 1)) --moved;
  }
  double left = moved > 0 ? between(moved) : -1;
  // Revs held and then the clutch let in: the engine speed falls from its peak as the clutch
  // bites, and that is when the car leaves.
  std::size_t peak = moved > 0 ? moved : from;
  for (std::size_t i = peak + 1; i <= to; ++i) {
    if (rpmOf(i) >= rpmOf(peak)) {
      peak = i;  // the last record of a held peak
    } else if (rpmOf(i) < rpmOf(peak) - m_limits.rpmDrop && m_pending[i].point.sample.workMode() == 3) {
      left = (peak + 1 <= to) ? (timeOf(peak) + timeOf(peak + 1)) / 2 : timeOf(peak);
      break;
    }
  }
  return left;
}

void RunDetector::emitSpeed(std::size_t count) {
  for (std::size_t i = 0; i < count && !m_pending.empty(); ++i) {
    const Point& p = m_pending.front().point;
    for (auto& t : m_trackers) {
      if (t.kind.source == RunSource::Speed) track(t, p, m_emittedSeconds, m_emittedValue);
    }
    m_emittedSeconds = p.valueSeconds;
    m_emittedValue = p.value;
    m_pending.pop_front();
  }
}

void RunDetector::track(Tracker& t, const Point& p, double previousSeconds, double previousValue) {
  const AnalysisSample& s = p.sample;
  const double value = p.value;
  const bool bySpeed = t.kind.source == RunSource::Speed;
  // When the value was reached: for the speed the reading's time or the record's (placed record
  // by record), for the engine speed its last change.
  const double valueSeconds = bySpeed ? p.valueSeconds : m_rpmSeconds;
  const double armBelow = bySpeed && t.kind.from <= 0 ? m_limits.standstillKmh : t.kind.from;
  const bool fullLoad = bySpeed || (s.workMode() == 3 && s.loadPoint >= m_limits.fullLoadPoint);

  if (t.active) {
    const double drop = bySpeed ? m_limits.speedDropKmh : m_limits.rpmDrop;
    const bool stoppedAgain = bySpeed && value < m_limits.standstillKmh;
    const bool broken = p.gap || stoppedAgain || value < t.peak - drop || !fullLoad ||
                        p.seconds - t.startSeconds > m_limits.longestRunSeconds;
    if (broken) {
      t.active = false;
    } else {
      t.peak = std::max(t.peak, value);
      ++t.records;
      t.advanceSum += s.advanceAngle;
      t.coolantSum += s.coolantTemperature;
      t.supplySum += s.supplyVoltage;
      auto& trace = t.run.trace;
      const double at = p.seconds - t.startSeconds;
      if (value >= t.kind.to) {
        t.active = false;
        t.armed = false;
        const double end = crossing(previousSeconds, previousValue, valueSeconds, value, t.kind.to);
        t.run.lastRecord = p.record;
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
  if (!fullLoad || p.gap) return;
  const bool standingStart = bySpeed && t.kind.from <= 0;
  if (standingStart && p.movingAlready) return;
  t.active = true;
  if (standingStart) {
    t.startSeconds = p.leftAt >= 0 ? std::min(p.leftAt, p.seconds)
                                   : crossing(previousSeconds, previousValue, valueSeconds, value, armBelow);
  } else {
    t.startSeconds = crossing(previousSeconds, previousValue, valueSeconds, value, t.kind.from);
  }
  t.peak = value;
  t.records = 1;
  t.advanceSum = s.advanceAngle;
  t.coolantSum = s.coolantTemperature;
  t.supplySum = s.supplyVoltage;
  t.run = {};
  t.run.kind = t.kind;
  t.run.log = m_log;
  t.run.firstRecord = p.record;
  t.run.startSeconds = t.startSeconds;
  t.run.trace.push_back({p.seconds - t.startSeconds, value});
  if (value >= t.kind.to) {
    // Reached in one step: the run takes no time at all and counts for nothing.
    t.active = false;
  }
}

std::vector<AccelerationRun> RunDetector::finish() {
  emitSpeed(m_pending.size());
  std::vector<AccelerationRun> kept;
  for (auto& run : m_found) {
    if ((run.kind.source == RunSource::Speed) == m_hasSpeed) kept.push_back(std::move(run));
  }
  m_found.clear();
  return kept;
}

}  // namespace zelt
