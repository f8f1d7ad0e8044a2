/*
 * Simulates an engine in a car on a repeating drive cycle for a simulated ignition controller.
 * step moves a phase machine (stop, cranking, idle, then the driving phases in stepDrive, then
 * idle again) and updates rpm, load, speed and coolant. noteRuns then times the acceleration runs,
 * and takeTrueRuns hands them over. infoPacket looks up the advance in a CalibrationSet and
 * encodes the state into 19 bytes. It also stores that advance in m_lastAdvance, which scales the
 * engine's pull on later steps, so a calibration change alters the car's speed only while
 * infoPacket is being called. step, enter and infoPacket all draw from the one m_rng, so call
 * order changes the random sequence.
 */
#include "engine_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelt::sim {
namespace {

// Ascending grids for curveAt: grid A has 27 points for the running curves, grid B has 18 for
// start and idle, and the temperature grid has 16 for the coolant correction.
constexpr double kRpmGridA[27] = {610,  651,  698,  751,  814,  888,  977,  1085,  1221,
                                  1395, 1628, 1953, 2441, 2604, 2790, 3005, 3255,  3551,
                                  3906, 4340, 4883, 5580, 6510, 7813, 9766, 13021, 19531};
constexpr double kRpmGridB[18] = {476, 500, 526,  556,  588,  625,  667,  714,  769,
                                  833, 909, 1000, 1111, 1250, 1429, 1667, 2000, 2500};
constexpr double kTemperatureGrid[16] = {-30, -20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// Lengths of the fixed phases, s.
constexpr double kStopTime = 3;
constexpr double kCrankTime = 2;
constexpr double kIdleTime = 10;
constexpr double kCruiseTime = 6;

// Road speed per 1000 rpm in each gear (km/h) and the car's acceleration at full load and full
// torque in that gear (km/h per second).
constexpr double kKmhPer1000[5] = {8.0, 14.5, 21.0, 28.0, 34.0};
constexpr double kGearPull[5] = {15.0, 10.5, 7.5, 5.4, 4.2};
constexpr double kLaunchRpm = 2300;  // the clutch slips at this speed until the car catches up
constexpr double kTopSpeedOfLaunch = 105;
constexpr double kCruiseSpeed = 36;   // third gear, about 1700 rpm
constexpr double kPullEndRpm = 5900;  // just past the rev limiter's 5800
constexpr double kShiftTime = 0.35;

// The engine's torque over its speed, 0.55 .. 1, best about 3600 rpm.
double torqueShape(double rpm) {
  // At 3600 rpm the shape is 1. At 5800 rpm x is about 0.524, giving 0.73. At 600 rpm 1 - x² is
  // 0.49, which is clamped up to 0.55.
  const double x = (rpm - 3600) / 4200;
  return std::clamp(1 - x * x, 0.55, 1.0);
}

// How much of its pull the engine keeps with an advance other than its best: about 1.5 % per
// degree too little, more when too much.
double advanceEfficiency(double advance, double rpm, double load) {
  const double d = advance - bestAdvance(rpm, load);
  // If the best advance is 30°, 25° loses 5 × 0.015 = 0.075, giving 0.925, while 35° loses 25 ×
  // 0.004 = 0.1, giving 0.9.
  const double loss = d < 0 ? -d * 0.015 : d * d * 0.004;
  return std::clamp(1 - loss, 0.55, 1.02);
}

double approach(double value, double target, double rate, double dt) {
  const double step = rate * dt;
  // Landing exactly on the target when it is within one step keeps the value from overshooting and
  // oscillating around it.
  if (std::abs(target - value) <= step) {
    return target;
  }
  return value + (target > value ? step : -step);
}

}  // namespace

double bestAdvance(double rpm, double load) {
  // At 3200 rpm and load 16, the value is 8 + 20 = 28, minus 15 × 0.45 = 6.75, giving 21.25°.
  // Below 320 rpm the floor of 10 holds.
  return std::clamp(8 + rpm / 160, 10.0, 34.0) - (load - 1) * 0.45;
}

double curveAt(const CalibrationSet& calibration, int slot, const double* grid, int points, double x) {
  // Below the grid the first point is held and above it the last. For example, x = 513 on grid B
  // lies halfway between 500 and 526, so it returns the mean of points 1 and 2. The grid must
  // ascend and have at least one point.
  if (x <= grid[0]) {
    return calibration.value(slot, 0);
  }
  for (int i = 0; i + 1 < points; ++i) {
    if (x <= grid[i + 1]) {
      const double a = calibration.value(slot, i);
      const double b = calibration.value(slot, i + 1);
      return a + (x - grid[i]) / (grid[i + 1] - grid[i]) * (b - a);
    }
  }
  return calibration.value(slot, points - 1);
}

EngineModel::EngineModel(unsigned seed) : m_rng(seed) {}

void EngineModel::enter(Phase phase) {
  m_phase = phase;
  m_phaseTime = 0;
  // Each launch starts in first gear with a fresh random shift point between 5000 and 5400 rpm.
  if (phase == Phase::Launch) {
    m_gear = 1;
    m_shiftLeft = 0;
    std::uniform_real_distribution<double> shift(5000, 5400);
    m_shiftRpm = shift(m_rng);
  }
}

void EngineModel::stepDrive(double dt, double& targetLoad) {
  const int g = m_gear - 1;
  // The engine speed the current gear implies at the road speed, used for downshifting in Braking;
  // 20 km/h in second gives about 1379 rpm.
  const double wheelRpm = m_speed / kKmhPer1000[g] * 1000;
  const double drag = 0.15 + 0.0001 * m_speed * m_speed;  // rolling and air, km/h per second
  double pull = 0;
  if (m_shiftLeft > 0) {
    m_shiftLeft -= dt;
  } else {
    // Maps load 1 .. 16.9375 onto 0 .. 1, so idle load gives no pull and full load gives the
    // gear's whole pull.
    const double load01 = (m_load - 1) / 15.9375;
    pull = kGearPull[g] * load01 * torqueShape(m_rpm) * advanceEfficiency(m_lastAdvance, m_rpm, m_load);
  }
  switch (m_phase) {
    case Phase::Launch:
      targetLoad = 16;
      // A new upshift waits until the previous one has finished, and stops at fourth.
      if (m_rpm >= m_shiftRpm && m_gear < 4 && m_shiftLeft <= 0) {
        ++m_gear;
        m_shiftLeft = kShiftTime;
      }
      if (m_speed >= kTopSpeedOfLaunch) {
        m_gear = 4;
        enter(Phase::Overrun);
      }
      break;
    case Phase::Overrun:
      targetLoad = 1;
      m_overrun = true;
      pull = -5;  // engine braking and a touch of the brake
      // Third gear is engaged at 42 km/h, so the cruise at 36 km/h already runs in third.
      if (m_speed <= kCruiseSpeed + 6 && m_gear == 4) {
        m_gear = 3;
      }
      if (m_speed <= kCruiseSpeed) enter(Phase::Cruise);
      break;
    case Phase::Cruise:
      targetLoad = 5;
      // Cancels the drag and adds a correction toward 36 km/h; at 30 km/h the net acceleration is
      // 3 km/h per second.
      pull = drag + (kCruiseSpeed - m_speed) * 0.5;
      if (m_phaseTime >= kCruiseTime) enter(Phase::Pull);
      break;
    case Phase::Pull:
      targetLoad = 16;
      if (m_rpm >= kPullEndRpm) enter(Phase::Braking);
      break;
    case Phase::Braking:
      targetLoad = 1;
      m_overrun = true;
      pull = -7;
      // Change down while the engine would fall below 1300 rpm; at a crawl the clutch opens.
      if (m_gear > 1 && wheelRpm < 1300) --m_gear;
      break;
    default: break;
  }
  m_speed = std::max(0.0, m_speed + (pull - drag) * dt);
  const double rpmInGear = m_speed / kKmhPer1000[m_gear - 1] * 1000;
  // A clutch slip: in first gear the engine is held toward 2300 rpm until the car reaches 18.4
  // km/h (2.3 × 8).
  if (m_phase == Phase::Launch && m_gear == 1 && rpmInGear < kLaunchRpm) {
    m_rpm = approach(m_rpm, kLaunchRpm, 1500, dt);
  } else if (m_shiftLeft > 0) {
    // During a gear change the rpm swings toward the new gear's speed at 6000 rpm per second
    // instead of jumping.
    m_rpm = approach(m_rpm, rpmInGear, 6000, dt);
  } else {
    m_rpm = rpmInGear;
  }
  if (m_phase == Phase::Braking && m_speed < 8) {
    m_speed = 0;
    enter(Phase::IdleAfter);
  }
}

std::vector<EngineModel::TrueRun> EngineModel::takeTrueRuns() {
  return std::exchange(m_trueRuns, {});
}

void EngineModel::noteRuns(double previousSpeed, double dt) {
  // step has already added dt, so this is the time at the start of the step.
  const double before = m_time - dt;
  auto passed = [&](double threshold) {
    // Interpolates inside the step. Going from 58 to 62 km/h in 0.1 s crosses 60 at before + 0.05.
    // It is only called after an upward crossing, so the divisor is positive.
    return before + dt * (threshold - previousSpeed) / (m_speed - previousSpeed);
  };
  if (m_speed <= 0) {
    m_leftAt = -1;
    m_at60 = -1;
    return;
  }
  if (previousSpeed <= 0) {
    m_leftAt = before;
    m_told60 = false;
  }
  if (previousSpeed < 60 && m_speed >= 60) {
    const double t = passed(60);
    // m_told60 keeps a second 0-60 from being recorded when the car dips under 60 and climbs back
    // without stopping.
    if (m_leftAt >= 0 && !m_told60) m_trueRuns.push_back({"0-60", m_leftAt, t - m_leftAt});
    m_told60 = true;
    m_at60 = t;
  } else if (m_speed < 60) {
    // Falling below 60 drops the rolling start, so 60-100 counts only an unbroken climb.
    m_at60 = -1;
  }
  if (previousSpeed < 100 && m_speed >= 100) {
    const double t = passed(100);
    if (m_leftAt >= 0) m_trueRuns.push_back({"0-100", m_leftAt, t - m_leftAt});
    if (m_at60 >= 0) m_trueRuns.push_back({"60-100", m_at60, t - m_at60});
    // After 100, nothing more is recorded until the car stops and starts off again.
    m_leftAt = -1;
    m_at60 = -1;
  }
}

void EngineModel::step(double dt) {
  m_time += dt;
  const double previousSpeed = m_speed;
  m_phaseTime += dt;
  std::normal_distribution<double> jitter(0.0, 1.0);
  double targetRpm = 0;
  double targetLoad = 1;
  // Only the Overrun and Braking branches of stepDrive set this again, so it holds just for the
  // step that set it.
  m_overrun = false;
  switch (m_phase) {
    case Phase::Stop:
      m_mode = WorkMode::Stop;
      m_speed = 0;
      m_rpm = std::max(0.0, approach(m_rpm, 0, 900, dt));
      if (m_phaseTime >= kStopTime) enter(Phase::Cranking);
      break;
    case Phase::Cranking:
      m_mode = WorkMode::Cranking;
      targetRpm = 250 + 20 * jitter(m_rng);
      targetLoad = 12;
      m_rpm = std::max(0.0, approach(m_rpm, targetRpm, 1500, dt));
      if (m_phaseTime >= kCrankTime) enter(Phase::Idle);
      break;
    case Phase::Idle:
    case Phase::IdleAfter:
      m_mode = WorkMode::Idle;
      // A cold engine idles higher: at 18 °C, 42 × 6 adds 252 rpm; from 60 °C up the target is 850
      // rpm plus noise.
      targetRpm = 850 + 15 * jitter(m_rng) + std::max(0.0, (60 - m_coolant) * 6);
      targetLoad = 3;
      m_speed = 0;
      m_rpm = std::max(0.0, approach(m_rpm, targetRpm, 1500, dt));
      // Idle leads to the launch, while IdleAfter returns to Stop and so closes the cycle.
      if (m_phaseTime >= kIdleTime) enter(m_phase == Phase::Idle ? Phase::Launch : Phase::Stop);
      break;
    default:
      m_mode = WorkMode::Running;
      stepDrive(dt, targetLoad);
      break;
  }
  // Load moves toward its target at 8 per second and stays within the range of the load curves.
  m_load = std::clamp(approach(m_load, targetLoad, 8, dt), 1.0, 16.9375);
  // Coolant rises by 0.8 °C per second while the engine turns, up to 90 °C.
  m_coolant = std::min(90.0, m_coolant + (m_rpm > 0 ? 0.8 : 0.0) * dt);
  noteRuns(previousSpeed, dt);
}

double EngineModel::advance(const CalibrationSet& calibration) const {
  double angle = 0;
  switch (m_mode) {
    case WorkMode::Stop: return 0;
    case WorkMode::Cranking: angle = curveAt(calibration, kStartSlot, kRpmGridB, 18, m_rpm); break;
    case WorkMode::Idle: angle = curveAt(calibration, kIdleSlot, kRpmGridB, 18, m_rpm); break;
    case WorkMode::Running: {
      // The load is truncated to a curve number, so load 7.8 uses curve 7 of the current
      // characteristic.
      const int curve = std::clamp(static_cast<int>(m_load), 1, 16);
      angle = curveAt(calibration, CalibrationSet::slotOf(m_characteristic, curve), kRpmGridA, 27, m_rpm);
      break;
    }
  }
  angle += curveAt(calibration, kTemperatureSlot, kTemperatureGrid, 16, m_coolant);
  // The 127.5° ceiling is the largest angle that still fits the half-degree byte written to p[4].
  return std::clamp(angle, 0.0, 127.5);
}

std::array<std::uint8_t, 19> EngineModel::infoPacket(const CalibrationSet& calibration, int serviceMode,
                                                     int serviceArg) {
  std::array<std::uint8_t, 19> p{};
  WorkMode mode = m_mode;
  double rpm = m_rpm;
  double angle = advance(calibration);
  switch (serviceMode) {
    case 1:  // start angle: the start curve's first point whatever the speed
      angle = calibration.value(kStartSlot, 0);
      break;
    case 2:  // forced advance
      angle = serviceArg * 0.5;
      break;
    case 3:  // module test: engine held still, sparks on one cylinder
    case 5:  // plug drying
      mode = WorkMode::Stop;
      rpm = 0;
      angle = 0;
      break;
    case 4:  // self-oscillation: a steady fast sweep
      rpm = 1500;
      break;
    default: break;
  }
  // This is stored after the service overrides, so a forced angle also shapes the engine's pull on
  // later steps.
  m_lastAdvance = angle;
  std::uniform_int_distribution<int> chance(0, 999);
  std::uint8_t flags = static_cast<std::uint8_t>(m_characteristic & 3);
  if (rpm > 5800) flags |= 1u << 2;                           // rev limiter
  if (mode == WorkMode::Idle || m_overrun) flags |= 1u << 3;  // idle switch closed
  if (m_overrun && rpm > 1500) flags |= 1u << 4;              // idle fuel cut-off valve
  if (m_coolant > 85) flags |= 1u << 5;                       // power output (fan)
  std::uint8_t errors = 0;
  if (angle > 45) errors |= 1u << 0;
  // Random error bits, set in about 3, 2 and 1 packet per thousand.
  if (chance(m_rng) < 3) errors |= 1u << 1;
  if (chance(m_rng) < 2) errors |= 1u << 2;
  if (chance(m_rng) < 1) errors |= 1u << 7;

  // At 3000 rpm the period is 3333. Below 153 rpm it would exceed 16 bits (152 rpm gives 65789),
  // so it is pinned at 0xFFFF.
  const auto period = rpm < 153 ? 0xFFFF : static_cast<unsigned>(10000000.0 / rpm);
  const double kpa = mode == WorkMode::Stop ? 100 : 20 + (m_load - 1) * 5.3;
  // At 100 kPa: 100 / 20.9 - 0.6 is about 4.185, and divided by the step that gives code 857.
  const auto mapCode = static_cast<unsigned>(std::clamp((kpa / 20.9 - 0.6) / 0.0048828125, 0.0, 1023.0));
  const auto coolantCode =
      static_cast<unsigned>(std::clamp((4.5 - m_coolant * 0.035) / 0.0048828125, 0.0, 1023.0));
  const double supply = rpm > 400 ? 14.1 : (mode == WorkMode::Cranking ? 10.5 : 12.4);

  // Bytes 3, 8, 9, 17 and 18 are never written and stay zero from p{}.
  p[0] = static_cast<std::uint8_t>(mode);
  p[1] = flags;
  p[2] = errors;
  p[4] = static_cast<std::uint8_t>(std::clamp(angle * 2.0, 0.0, 255.0));
  p[5] = static_cast<std::uint8_t>(std::clamp((m_load - 1) * 16.0, 0.0, 255.0));
  p[6] = static_cast<std::uint8_t>(period & 0xFF);
  p[7] = static_cast<std::uint8_t>(period >> 8);
  p[10] = static_cast<std::uint8_t>(mapCode & 0xFF);
  p[11] = static_cast<std::uint8_t>(mapCode >> 8);
  p[12] = static_cast<std::uint8_t>(coolantCode & 0xFF);
  p[13] = static_cast<std::uint8_t>(coolantCode >> 8);
  // The rounded coolant temperature goes out as a signed byte, so temperatures below zero keep
  // their sign.
  p[14] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(m_coolant)));
  p[15] = static_cast<std::uint8_t>(std::lround(supply * 10));
  p[16] = static_cast<std::uint8_t>(rpm > 0 ? 120 + chance(m_rng) % 20 : 0);
  return p;
}

std::uint8_t EngineModel::analyzerSample(double dt) {
  // Crank sensor (channel 0) with 60-2 teeth, reference pin (1), four ignition outputs (2..5),
  // injector-like pulse (6), supply monitor (7).
  const double rpm = std::max(m_rpm, 300.0);
  // The angle runs over 720°, two turns, and never below 300 rpm, so the channels keep moving even
  // with the engine stopped.
  m_crankAngle = std::fmod(m_crankAngle + rpm / 60.0 * 360.0 * dt, 720.0);
  const double tooth = std::fmod(m_crankAngle, 360.0) / 6.0;
  std::uint8_t sample = 0;
  // Sixty 6° tooth slots per turn, each high for its first half; slots 58 and 59 stay low as the
  // gap.
  if (tooth < 58 && std::fmod(tooth, 1.0) < 0.5) sample |= 1u << 0;
  if (std::fmod(m_crankAngle, 360.0) < 10) sample |= 1u << 1;
  for (int cyl = 0; cyl < 4; ++cyl) {
    // Each cylinder's output is high for the last 30° before its point at cyl × 180°; adding 720
    // keeps fmod's argument non-negative.
    const double fire = std::fmod(m_crankAngle - cyl * 180.0 + 720.0, 720.0);
    if (fire > 690) sample |= static_cast<std::uint8_t>(1u << (2 + cyl));
  }
  if (std::fmod(m_crankAngle, 180.0) < 30) sample |= 1u << 6;
  sample |= 1u << 7;
  return sample;
}

}  // namespace zelt::sim
