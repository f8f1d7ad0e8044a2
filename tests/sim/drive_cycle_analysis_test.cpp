// The simulated engine's drive cycle must give logs in which the log analysis finds where the
// engine ran and real acceleration runs, with and without a GPS speed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "analysis/log_analysis.h"
#include "engine_model.h"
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

}  // namespace
}  // namespace zelt
