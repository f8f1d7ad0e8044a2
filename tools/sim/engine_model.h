#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "maps/calibration_set.h"
#include "params/param_image.h"

namespace zelt::sim {

// Work modes the controller reports in the low nibble of the mode byte.
enum class WorkMode : std::uint8_t { Stop = 0, Cranking = 1, Idle = 2, Running = 3 };

// A small engine in a car on a drive cycle: stop, cranking, idle, a full-throttle start from
// standstill through the gears past 100 km/h, overrun down to a slow cruise in third gear, a
// full-load pull in third from below 2000 rpm to the rev limiter, braking to a stop, idle, and
// again. The car's speed (the GPS speed) follows from the engine's pull in each gear, and the
// pull grows with an advance nearer the engine's best, so a better map makes faster runs. The
// advance it reports is looked up in the simulated controller's own calibration set, so a map
// written to it shows in the live advance.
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

  // The exact times of the acceleration runs the car made (0-60, 0-100 from standing, 60-100
  // rolling), on the model's own clock (the sum of the steps), taken since the last call.
  struct TrueRun {
    const char* kind;
    double start;  // model seconds
    double seconds;
  };
  [[nodiscard]] std::vector<TrueRun> takeTrueRuns();

 private:
  enum class Phase { Stop, Cranking, Idle, Launch, Overrun, Cruise, Pull, Braking, IdleAfter };
  void stepDrive(double dt, double& targetLoad);
  void enter(Phase phase);

  std::mt19937 m_rng;
  Phase m_phase = Phase::Stop;
  double m_phaseTime = 0;  // time in the current phase, s
  int m_gear = 1;
  double m_shiftLeft = 0;    // s of a gear change still to go
  double m_shiftRpm = 5200;  // the driver's shift point of this drive
  double m_lastAdvance = 0;  // the advance last reported, which shapes the engine's pull
  double m_rpm = 0;
  double m_load = 1;
  double m_coolant = 18;
  double m_speed = 0;
  double m_crankAngle = 0;
  WorkMode m_mode = WorkMode::Stop;
  int m_characteristic = 0;
  bool m_overrun = false;
  void noteRuns(double previousSpeed, double dt);
  double m_time = 0;
  double m_leftAt = -1;  // when the car left a standstill, -1 once it reached 100 or stopped
  double m_at60 = -1;    // when it passed 60 upwards, -1 once below 60 again or at 100
  bool m_told60 = false;  // 0-60 of this start told
  std::vector<TrueRun> m_trueRuns;
};

// The advance this engine likes best at a speed (rpm) and a load (load curve 1.0 .. 16.9375):
// rising with the speed to a plateau of 34° from about 4200 rpm, less as the load grows.
[[nodiscard]] double bestAdvance(double rpm, double load);

// Linear interpolation of a curve over its grid, held at the ends.
[[nodiscard]] double curveAt(const CalibrationSet& calibration, int slot, const double* grid, int points,
                             double x);

}  // namespace zelt::sim
