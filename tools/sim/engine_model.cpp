#include "engine_model.h"

#include <algorithm>
#include <cmath>

namespace zelt::sim {
namespace {

constexpr double kRpmGridA[27] = {610,  651,  698,  751,  814,  888,  977,  1085, 1221,  1395,  1628,  1953,  2441, 2604,
                                  2790, 3005, 3255, 3551, 3906, 4340, 4883, 5580, 6510, 7813, 9766, 13021, 19531};
constexpr double kRpmGridB[18] = {476, 500, 526, 556, 588, 625, 667, 714, 769, 833, 909, 1000, 1111, 1250, 1429, 1667, 2000, 2500};
constexpr double kTemperatureGrid[16] = {-30, -20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// Phases of one drive cycle, in seconds from its start.
constexpr double kStopEnd = 3;
constexpr double kCrankEnd = 5;
constexpr double kIdleEnd = 15;
constexpr double kDriveEnd = 55;
constexpr double kCycle = 65;

double approach(double value, double target, double rate, double dt) {
  const double step = rate * dt;
  if (std::abs(target - value) <= step) {
    return target;
  }
  return value + (target > value ? step : -step);
}

}  // namespace

double curveAt(const CalibrationSet& calibration, int slot, const double* grid, int points, double x) {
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

void EngineModel::step(double dt) {
  m_time = std::fmod(m_time + dt, kCycle);
  std::normal_distribution<double> jitter(0.0, 1.0);
  double targetRpm = 0;
  double targetLoad = 1;
  m_overrun = false;
  if (m_time < kStopEnd) {
    m_mode = WorkMode::Stop;
    targetRpm = 0;
  } else if (m_time < kCrankEnd) {
    m_mode = WorkMode::Cranking;
    targetRpm = 250 + 20 * jitter(m_rng);
    targetLoad = 12;
  } else if (m_time < kIdleEnd) {
    m_mode = WorkMode::Idle;
    targetRpm = 850 + 15 * jitter(m_rng) + std::max(0.0, (60 - m_coolant) * 6);
    targetLoad = 3;
  } else if (m_time < kDriveEnd) {
    // Accelerate, cruise, a pull to near the top, overrun back down.
    const double t = m_time - kIdleEnd;
    m_mode = WorkMode::Running;
    if (t < 8) {
      targetRpm = 1200 + t * 450;
      targetLoad = 12;
    } else if (t < 20) {
      targetRpm = 2800 + 80 * std::sin(t);
      targetLoad = 7;
    } else if (t < 28) {
      targetRpm = 2800 + (t - 20) * 400;
      targetLoad = 16;
    } else {
      targetRpm = std::max(1100.0, 6000 - (t - 28) * 420);
      targetLoad = 1;
      m_overrun = true;
    }
  } else {
    m_mode = WorkMode::Idle;
    targetRpm = 850 + 15 * jitter(m_rng);
    targetLoad = 3;
  }
  m_rpm = std::max(0.0, approach(m_rpm, targetRpm, m_mode == WorkMode::Stop ? 900 : 1500, dt));
  m_load = std::clamp(approach(m_load, targetLoad, 8, dt), 1.0, 16.9375);
  m_coolant = std::min(90.0, m_coolant + (m_rpm > 0 ? 0.8 : 0.0) * dt);
  const double targetSpeed = m_mode == WorkMode::Running ? m_rpm / 40.0 : 0.0;
  m_speed = approach(m_speed, targetSpeed, 15, dt);
}

double EngineModel::advance(const CalibrationSet& calibration) const {
  double angle = 0;
  switch (m_mode) {
    case WorkMode::Stop:
      return 0;
    case WorkMode::Cranking:
      angle = curveAt(calibration, kStartSlot, kRpmGridB, 18, m_rpm);
      break;
    case WorkMode::Idle:
      angle = curveAt(calibration, kIdleSlot, kRpmGridB, 18, m_rpm);
      break;
    case WorkMode::Running: {
      const int curve = std::clamp(static_cast<int>(m_load), 1, 16);
      angle = curveAt(calibration, CalibrationSet::slotOf(m_characteristic, curve), kRpmGridA, 27, m_rpm);
      break;
    }
  }
  angle += curveAt(calibration, kTemperatureSlot, kTemperatureGrid, 16, m_coolant);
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
    default:
      break;
  }
  std::uniform_int_distribution<int> chance(0, 999);
  std::uint8_t flags = static_cast<std::uint8_t>(m_characteristic & 3);
  if (rpm > 5800) flags |= 1u << 2;                          // rev limiter
  if (mode == WorkMode::Idle || m_overrun) flags |= 1u << 3;  // idle switch closed
  if (m_overrun && rpm > 1500) flags |= 1u << 4;              // idle fuel cut-off valve
  if (m_coolant > 85) flags |= 1u << 5;                        // power output (fan)
  std::uint8_t errors = 0;
  if (angle > 45) errors |= 1u << 0;
  if (chance(m_rng) < 3) errors |= 1u << 1;
  if (chance(m_rng) < 2) errors |= 1u << 2;
  if (chance(m_rng) < 1) errors |= 1u << 7;

  const auto period = rpm < 153 ? 0xFFFF : static_cast<unsigned>(10000000.0 / rpm);
  const double kpa = mode == WorkMode::Stop ? 100 : 20 + (m_load - 1) * 5.3;
  const auto mapCode = static_cast<unsigned>(std::clamp((kpa / 20.9 - 0.6) / 0.0048828125, 0.0, 1023.0));
  const auto coolantCode = static_cast<unsigned>(std::clamp((4.5 - m_coolant * 0.035) / 0.0048828125, 0.0, 1023.0));
  const double supply = rpm > 400 ? 14.1 : (mode == WorkMode::Cranking ? 10.5 : 12.4);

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
  p[14] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(m_coolant)));
  p[15] = static_cast<std::uint8_t>(std::lround(supply * 10));
  p[16] = static_cast<std::uint8_t>(rpm > 0 ? 120 + chance(m_rng) % 20 : 0);
  return p;
}

std::uint8_t EngineModel::analyzerSample(double dt) {
  // Crank sensor (channel 0) with 60-2 teeth, reference pin (1), four ignition outputs (2..5),
  // injector-like pulse (6), supply monitor (7).
  const double rpm = std::max(m_rpm, 300.0);
  m_crankAngle = std::fmod(m_crankAngle + rpm / 60.0 * 360.0 * dt, 720.0);
  const double tooth = std::fmod(m_crankAngle, 360.0) / 6.0;
  std::uint8_t sample = 0;
  if (tooth < 58 && std::fmod(tooth, 1.0) < 0.5) sample |= 1u << 0;
  if (std::fmod(m_crankAngle, 360.0) < 10) sample |= 1u << 1;
  for (int cyl = 0; cyl < 4; ++cyl) {
    const double fire = std::fmod(m_crankAngle - cyl * 180.0 + 720.0, 720.0);
    if (fire > 690) sample |= static_cast<std::uint8_t>(1u << (2 + cyl));
  }
  if (std::fmod(m_crankAngle, 180.0) < 30) sample |= 1u << 6;
  sample |= 1u << 7;
  return sample;
}

}  // namespace zelt::sim
