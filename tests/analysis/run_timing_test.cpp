// Acceleration times from logs of one physical drive with a GPS that reads once a second: the
// runs found must be the runs the car made, within 0.15 s, wherever the launch falls between two
// readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "analysis/run_detector.h"
#include "analysis_test_support.h"

namespace zelt {
namespace {

// A car with a four-speed gearbox: road speed per 1000 rpm and full-load pull (km/h a second)
// in each gear.
struct Car {
  const char* name;
  double kmhPer1000[4];
  double pull[4];
  double shiftRpm = 5500;
  bool revsHeld = false;   // the driver holds 4000 rpm before letting the clutch in
  double loadRise = 12;    // load points a second as the throttle opens
};

constexpr Car kEverydayCar = {"8 s car", {8, 14, 20, 27}, {13, 10, 7.5, 5.5}};
constexpr Car kSlowCar = {"13 s car", {8, 14, 20, 27}, {8.5, 6.5, 4.8, 3.6}};
// Gains 25 km/h and more before its first reading when the launch comes early enough.
constexpr Car kFastCar = {"fast car", {12, 20, 28, 36}, {36, 28, 20, 14}, 6500, false, 60};
constexpr Car kRevsHeldCar = {"8 s car, revs held", {8, 14, 20, 27}, {13, 10, 7.5, 5.5}, 5500, true};

struct TrueRun {
  std::string kind;
  double seconds;
};

// One drive: idle, a launch at full throttle through the gears to 115 km/h, braking to a stop,
// idle, the next car's launch... The engine reports 20 records a second (engine speed, load,
// work mode); the GPS speed is read once a second, `gpsPhase` seconds after each whole second,
// and shows in the first record after the reading. The exact run times come along.
class PhysicalDrive {
 public:
  explicit PhysicalDrive(double gpsPhase) : m_nextReading(gpsPhase) {}

  void idle(double seconds, const Car& car) { run(seconds, car, Phase::Idle); }
  void launch(const Car& car) {
    m_gear = 0;
    m_shiftLeft = 0;
    m_leftAt = m_t;
    m_at60 = -1;
    run(120, car, Phase::Launch);
    run(120, car, Phase::Brake);
  }
  [[nodiscard]] const std::vector<AnalysisSample>& samples() const { return m_samples; }
  [[nodiscard]] const std::vector<TrueRun>& trueRuns() const { return m_true; }
  [[nodiscard]] double now() const { return m_t; }

 private:
  enum class Phase { Idle, Launch, Brake };
  static constexpr double kStep = 0.001;

  void run(double seconds, const Car& car, Phase phase) {
    const double end = m_t + seconds;
    while (m_t < end) {
      step(car, phase);
      if (phase == Phase::Launch && m_speed >= 115) return;
      if (phase == Phase::Brake && m_speed <= 0) return;
    }
  }

  void step(const Car& car, Phase phase) {
    const double before = m_speed;
    switch (phase) {
      case Phase::Idle: {
        const bool holding = car.revsHeld && idleLeft() < 1.5;
        m_mode = holding ? 3 : 2;
        m_load = holding ? 12 : 3;
        const double target = holding ? 4000 : 850 + 10 * std::sin(m_t * 7);
        m_rpm = holding ? std::min(target, m_rpm + 5000 * kStep) : target;
        m_speed = 0;
        break;
      }
      case Phase::Launch: {
        m_mode = 3;
        m_load = std::min(16.0, m_load + car.loadRise * kStep);
        if (m_shiftLeft > 0) {
          m_shiftLeft -= kStep;
          m_speed -= 0.5 * kStep;
          m_rpm = std::max(m_speed / car.kmhPer1000[m_gear] * 1000, m_rpm - 8000 * kStep);
        } else {
          m_speed += car.pull[m_gear] * (m_load - 1) / 15 * kStep;
          const double rpm = m_speed / car.kmhPer1000[m_gear] * 1000;
          if (m_gear == 0 && rpm < 2500) {
            // The clutch slips until the car catches up with the engine.
            m_rpm = m_rpm > 2500 ? std::max(2500.0, m_rpm - 6000 * kStep) : std::min(2500.0, m_rpm + 4000 * kStep);
          } else {
            m_rpm = rpm;
          }
          if (m_rpm >= car.shiftRpm && m_gear < 3) {
            ++m_gear;
            m_shiftLeft = 0.3;
          }
        }
        break;
      }
      case Phase::Brake:
        m_mode = 3;
        m_load = 1;
        m_speed = std::max(0.0, m_speed - 10 * kStep);
        m_rpm = std::max(900.0, m_speed / car.kmhPer1000[3] * 1000);
        break;
    }
    m_t += kStep;
    noteTrueRuns(before);
    if (m_t >= m_nextReading) {
      m_reading = std::round(m_speed * 10) / 10;
      m_nextReading += 1.0;
    }
    if (m_t >= m_nextRecord) {
      AnalysisSample s;
      const double stamp = std::round(m_t * 1000) / 1000;  // the PC clock keeps milliseconds
      s.seconds = (kDay + stamp / 86400.0) * 86400.0;
      s.engineSpeed = static_cast<float>(m_rpm);
      s.loadPoint = static_cast<float>(m_load);
      s.modeByte = static_cast<std::uint8_t>(m_mode);
      s.vehicleSpeed = static_cast<float>(m_reading);
      s.advanceAngle = 20;
      s.coolantTemperature = 85;
      s.supplyVoltage = 14;
      m_samples.push_back(s);
      m_nextRecord += 0.05;
    }
  }

  // A driver who holds the revs does so for the last 1.5 s before the launch.
  [[nodiscard]] double idleLeft() const { return m_launchAt - m_t; }

  void noteTrueRuns(double before) {
    if (m_leftAt < 0 || m_speed <= before) return;
    auto passed = [&](double v) { return m_t - kStep + kStep * (v - before) / (m_speed - before); };
    if (before < 60 && m_speed >= 60) {
      m_at60 = passed(60);
      m_true.push_back({"0-60", m_at60 - m_leftAt});
    }
    if (before < 100 && m_speed >= 100) {
      const double at100 = passed(100);
      m_true.push_back({"0-100", at100 - m_leftAt});
      m_true.push_back({"60-100", at100 - m_at60});
      m_leftAt = -1;
    }
  }

 public:
  // Idles until `at` and launches then.
  void launchAt(double at, const Car& car) {
    m_launchAt = at;
    idle(at - m_t, car);
    launch(car);
  }

 private:
  double m_t = 0;
  double m_launchAt = 0;
  double m_speed = 0, m_rpm = 850, m_load = 3;
  int m_mode = 2;
  int m_gear = 0;
  double m_shiftLeft = 0;
  double m_leftAt = -1, m_at60 = -1;
  double m_reading = 0, m_nextReading = 0;
  double m_nextRecord = 0;
  std::vector<AnalysisSample> m_samples;
  std::vector<TrueRun> m_true;
};

std::vector<AccelerationRun> detect(const std::vector<AnalysisSample>& samples) {
  RunDetector detector(0);
  for (std::size_t i = 0; i < samples.size(); ++i) detector.add(static_cast<std::int64_t>(i), samples[i]);
  return detector.finish();
}

// The largest error of each kind; every true run must be found, once.
std::map<std::string, double> compare(const std::vector<TrueRun>& truth, const std::vector<AccelerationRun>& found) {
  std::map<std::string, double> worst;
  for (const char* kind : {"0-60", "0-100", "60-100"}) {
    std::vector<double> expected, got;
    for (const auto& t : truth)
      if (t.kind == kind) expected.push_back(t.seconds);
    for (const auto& r : found)
      if (r.kind.name() == kind) got.push_back(r.seconds);
    EXPECT_EQ(got.size(), expected.size()) << kind;
    double& w = worst[kind];
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
      SCOPED_TRACE(std::string(kind) + " run " + std::to_string(i));
      EXPECT_NEAR(got[i], expected[i], 0.15);
      w = std::max(w, std::abs(got[i] - expected[i]));
    }
  }
  return worst;
}

TEST(AccelerationRunTiming, EveryRunOfAOneHertzGpsLogIsWithinAHundredAndFiftyMillisecondsWhereverTheLaunchFalls) {
  std::map<std::string, double> worst;
  // The launch of the first car comes at every twentieth of the second between two readings;
  // the cars after it fall elsewhere again.
  for (int phase = 0; phase < 20; ++phase) {
    SCOPED_TRACE("launch " + std::to_string(phase * 0.05) + " s after a reading");
    PhysicalDrive drive(0.5);
    drive.launchAt(10.5 + phase * 0.05, kEverydayCar);
    drive.launchAt(drive.now() + 7.37, kSlowCar);
    drive.launchAt(drive.now() + 6.81, kFastCar);
    drive.launchAt(drive.now() + 5.23, kEverydayCar);
    const auto found = detect(drive.samples());
    for (const auto& [kind, error] : compare(drive.trueRuns(), found)) worst[kind] = std::max(worst[kind], error);
  }
  for (const auto& [kind, error] : worst) std::printf("largest error %s: %.3f s\n", kind.c_str(), error);
}

TEST(AccelerationRunTiming, AFastLaunchThatGainsTwentyFiveKmhBeforeItsFirstReadingKeepsItsStandingStart) {
  for (double offset : {0.02, 0.1, 0.2}) {
    SCOPED_TRACE(offset);
    PhysicalDrive drive(0.0);
    // The first reading after the launch comes almost a second later, above 25 km/h.
    drive.launchAt(10.0 + offset, kFastCar);
    const auto& samples = drive.samples();
    const auto moving = std::find_if(samples.begin(), samples.end(), [](const AnalysisSample& s) { return s.vehicleSpeed > 0; });
    ASSERT_NE(moving, samples.end());
    EXPECT_GE(moving->vehicleSpeed, 25);
    const auto found = detect(samples);
    compare(drive.trueRuns(), found);
  }
}

TEST(AccelerationRunTiming, RevsHeldBeforeTheClutchIsLetInCountFromWhereTheClutchBites) {
  for (int phase = 0; phase < 10; ++phase) {
    SCOPED_TRACE(phase);
    PhysicalDrive drive(0.3);
    drive.launchAt(10.0 + phase * 0.1, kRevsHeldCar);
    drive.launchAt(drive.now() + 6.4, kRevsHeldCar);
    compare(drive.trueRuns(), detect(drive.samples()));
  }
}

}  // namespace
}  // namespace zelt
