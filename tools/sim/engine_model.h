#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "maps/calibration_set.h"
#include "params/param_image.h"

namespace zelt::sim {

// Work modes the controller reports in the low nibble of the mode byte.
enum class WorkMode : std::uint8_t { Stop = 0, Cranking = 1, Idle = 2, Running = 3 };

// A small engine on a drive cycle: stop, cranking, idle, a drive with acceleration, cruise and
// overrun, back to idle, now and then a stop. The advance it reports is looked up in the
// simulated controller's own calibration set, so a map written to it shows in the live advance.
class EngineModel {
 public:
  explicit EngineModel(unsigned seed = 1);

  // Advances the model by `dt` seconds.
  void step(double dt);

  // The 19-byte info packet of the current state. `serviceMode`/`serviceArg` are the mode last
  // set by ModeSet; they change what is reported (forced angle, module test, ...).
  [[nodiscard]] std::array<std::uint8_t, 19> infoPacket(const CalibrationSet& calibration, int serviceMode,
                                                        int serviceArg);

  // Raw analyzer sample: eight logic channels from the crank position.
  [[nodiscard]] std::uint8_t analyzerSample(double dt);

  [[nodiscard]] double rpm() const { return m_rpm; }
  [[nodiscard]] double vehicleSpeedKmh() const { return m_speed; }
  [[nodiscard]] WorkMode workMode() const { return m_mode; }
  [[nodiscard]] double loadCurve() const { return m_load; }  // 1.0 .. 16.9375
  [[nodiscard]] double coolant() const { return m_coolant; }
  void setCharacteristic(int characteristic) { m_characteristic = characteristic & 3; }

  // Advance for the current state, from the calibration set (degrees).
  [[nodiscard]] double advance(const CalibrationSet& calibration) const;

 private:
  std::mt19937 m_rng;
  double m_time = 0;       // time within the cycle, s
  double m_rpm = 0;
  double m_load = 1;
  double m_coolant = 18;
  double m_speed = 0;
  double m_crankAngle = 0;
  WorkMode m_mode = WorkMode::Stop;
  int m_characteristic = 0;
  bool m_overrun = false;
};

// Linear interpolation of a curve over its grid, held at the ends.
[[nodiscard]] double curveAt(const CalibrationSet& calibration, int slot, const double* grid, int points, double x);

}  // namespace zelt::sim
