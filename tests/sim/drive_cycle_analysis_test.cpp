// The simulated engine's drive cycle must give logs in which the log analysis finds where the
// engine ran and real acceleration runs, with and without a GPS speed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "analysis/log_analysis.h"
#include "engine_model.h"
#include "factory_map.h"
#include "monitor/info_packet.h"
#include "monitor/log_writer.h"

namespace zelt {
namespace {

// The PC clock of a recording that starts at 10:00:00 and moves with the simulation.
class SimulatedClock final : public Clock {
 public:
  [[nodiscard]] LocalDateTime now() const override {
    const long ms = m_ms;
    return {2026,
            12,
            13,
            10 + static_cast<int>(ms / 3'600'000),
            static_cast<int>(ms / 60'000 % 60),
            static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
  }
  long m_ms = 0;
};

// A plain map: 20° on every load curve, 12° at idle, 10° at start, a temperature correction of
// +2° everywhere, so that the applied advance is 2° above the map in every cell.
CalibrationSet plainMap() {
  CalibrationSet map;
  for (int slot = 0; slot < kLoadCurveSlots; ++slot)
    for (int p = 0; p < kPointCount; ++p) map.setValue(slot, p, 20);
  for (int p = 0; p < 18; ++p) {
    map.setValue(kStartSlot, p, 10);
    map.setValue(kIdleSlot, p, 12);
  }
  for (int p = 0; p < 16; ++p) map.setValue(kTemperatureSlot, p, 2);
  return map;
}

// Records `seconds` of the cycle at 100 records a second into a log; the GPS speed, when on,
// changes once a second as a receiver sends it.
std::filesystem::path recordDrive(const std::string& name, double seconds, bool gps) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("zelt-drive-" + std::to_string(::getpid()) + "-" + name + ".zfl");
  const CalibrationSet map = plainMap();
  sim::EngineModel engine(7);
  SimulatedClock clock;
  TelemetryInputs inputs;
  TelemetryRecord record;
  LogWriter writer;
  EXPECT_TRUE(writer.create(path, &map).ok);
  const int steps = static_cast<int>(seconds * 100);
  for (int i = 0; i < steps; ++i) {
    engine.step(0.01);
    clock.m_ms = i * 10L;
    if (gps && i % 100 == 0) inputs.vehicleSpeed = engine.vehicleSpeedKmh();
    const auto packet = engine.infoPacket(map, 0, 0);
    EXPECT_TRUE(InfoPacketProcess(packet, inputs, clock, record));
    EXPECT_TRUE(writer.append(record).ok);
  }
  writer.close();
  return path;
}

std::size_t countRuns(const AnalysisResult& r, const std::string& kind) {
  std::size_t n = 0;
  for (const auto& run : r.runs) n += run.kind.name() == kind ? 1 : 0;
  return n;
}

TEST(DriveCycle, ThreeMinutesWithGpsGiveAHeatMapDeviationsAndSpeedRuns) {
  const auto path = recordDrive("gps", 180, true);
  const auto result = analyzeLogs({path});
  std::filesystem::remove(path);
  ASSERT_EQ(result.logs.size(), 1u);
  EXPECT_TRUE(result.logs[0].hasSpeed);
  const auto& grid = result.grid;
  EXPECT_GT(grid.stopped.records, 0u);
  EXPECT_GT(grid.cranking.records, 0u);
  std::size_t loadCells = 0;
  std::size_t idleCells = 0;
  bool revLimited = false;
  for (const auto& cell : grid.visitedCells()) {
    (cell.characteristic == kIdleCharacteristic ? idleCells : loadCells) += 1;
    revLimited = revLimited || grid.at(cell).revLimited > 0;
  }
  EXPECT_GE(loadCells, 40u);  // many rpm points over several load curves
  EXPECT_GE(idleCells, 1u);
  EXPECT_TRUE(revLimited);
  // The temperature correction puts the applied advance 2° above the map.
  const auto deviating = deviatingCells(grid, 1.0);
  ASSERT_FALSE(deviating.empty());
  EXPECT_NEAR(deviating.front().stats.meanDeviation(), 2.0, 0.6);

  EXPECT_GE(countRuns(result, "0-60"), 1u);
  EXPECT_GE(countRuns(result, "0-100"), 1u);
  EXPECT_GE(countRuns(result, "60-100"), 1u);
  EXPECT_EQ(countRuns(result, "2000-5000 rpm"), 0u);  // a log with GPS is timed by its speed
  for (const auto& run : result.runs) {
    SCOPED_TRACE(run.kind.name());
    EXPECT_GT(run.seconds, 1.0);
    EXPECT_LT(run.seconds, 40.0);
    EXPECT_GT(run.meanAdvance, 0.0);
  }
}

TEST(DriveCycle, WithoutGpsTheFullLoadPullsAreFound) {
  const auto path = recordDrive("nogps", 180, false);
  const auto result = analyzeLogs({path});
  std::filesystem::remove(path);
  EXPECT_FALSE(result.logs[0].hasSpeed);
  ASSERT_GE(countRuns(result, "2000-5000 rpm"), 1u);
  for (const auto& run : result.runs) {
    EXPECT_EQ(run.kind.name(), "2000-5000 rpm");
    EXPECT_GT(run.seconds, 2.0);
    EXPECT_LT(run.seconds, 40.0);
  }
}

// A recording as the manager makes it from the simulator: the engine stepped every 2 ms, a
// telemetry frame every 81 ms (9600 baud) stamped by the PC clock when it has arrived (27 ms
// later), a GPS sentence once a second `gpsPhase` seconds into each second, its speed in knots to
// a tenth in the records after it, every twentieth without a fix (speed zero). The simulator's
// own times of the runs come along.
struct TimedDrive {
  std::filesystem::path log;
  std::vector<sim::EngineModel::TrueRun> truth;
};

TimedDrive recordTimedDrive(const std::string& name, double seconds, double gpsPhase) {
  TimedDrive drive;
  drive.log = std::filesystem::temp_directory_path() /
              ("zelt-timed-" + std::to_string(::getpid()) + "-" + name + ".zfl");
  const CalibrationSet map = sim::factoryCalibration();
  sim::EngineModel engine(11);
  SimulatedClock clock;
  TelemetryInputs inputs;
  TelemetryRecord record;
  LogWriter writer;
  EXPECT_TRUE(writer.create(drive.log, &map).ok);
  double nextFrame = 0;
  double nextGps = gpsPhase;
  int sentences = 0;
  for (double t = 0; t < seconds; t += 0.002) {
    engine.step(0.002);
    if (t >= nextGps) {
      nextGps += 1.0;
      const bool fix = ++sentences % 20 != 0;
      inputs.vehicleSpeed = fix ? std::round(engine.vehicleSpeedKmh() / 1.852 * 10) / 10 * 1.852 : 0.0;
    }
    if (t >= nextFrame) {
      nextFrame += 0.081;
      const auto packet = engine.infoPacket(map, 0, 0);
      clock.m_ms = std::lround((t + 0.027) * 1000);
      EXPECT_TRUE(InfoPacketProcess(packet, inputs, clock, record));
      EXPECT_TRUE(writer.append(record).ok);
    }
  }
  writer.close();
  drive.truth = engine.takeTrueRuns();
  return drive;
}

TEST(DriveCycle, TheRunsFoundInAOneHertzGpsRecordingAreTheSimulatorsOwnWithinAHundredAndFiftyMilliseconds) {
  std::map<std::string, double> worst;
  for (int phase = 0; phase < 10; ++phase) {
    SCOPED_TRACE("GPS " + std::to_string(phase * 0.1) + " s into the second");
    const auto drive = recordTimedDrive("phase" + std::to_string(phase), 280, phase * 0.1 + 0.013);
    const auto result = analyzeLogs({drive.log});
    std::filesystem::remove(drive.log);
    for (const char* kind : {"0-60", "0-100", "60-100"}) {
      std::vector<double> expected, found;
      for (const auto& t : drive.truth)
        if (std::string(t.kind) == kind) expected.push_back(t.seconds);
      for (const auto& r : result.runs)
        if (r.kind.name() == kind) found.push_back(r.seconds);
      ASSERT_GE(expected.size(), 3u) << kind;
      ASSERT_EQ(found.size(), expected.size()) << kind;
      for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(std::string(kind) + " run " + std::to_string(i));
        EXPECT_NEAR(found[i], expected[i], 0.15);
        worst[kind] = std::max(worst[kind], std::abs(found[i] - expected[i]));
      }
    }
  }
  for (const auto& [kind, error] : worst) std::printf("largest error %s: %.3f s\n", kind.c_str(), error);
}

}  // namespace
}  // namespace zelt
