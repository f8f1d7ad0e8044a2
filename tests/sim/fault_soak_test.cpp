// The fault run on the simulated clock: the link against the simulated controller on a line
// with noise, damaged checksums, lost bytes and repeated replies, at three fault rates in turn.
// Every round reads, changes, writes and reads back the parameters and all curves, and then
// the telemetry must keep coming for a second. The same run against the real programs on a
// pseudo-terminal is scripts/soak.sh; this one takes no wall-clock time to wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "sim_wire.h"

namespace zelt::test {
namespace {

constexpr std::size_t kOctaneByte = 2;
constexpr std::size_t kZeroCorrectionByte = 14;

struct FaultLevel {
  const char* name;
  double noise, corrupt, drop, duplicate;
  unsigned seed;
};

void PrintTo(const FaultLevel& level, std::ostream* out) { *out << level.name; }

// The curve points and short-table bytes that travel to the controller and differ.
int curveDifferences(const CalibrationSet& sent, const CalibrationSet& back) {
  int differences = 0;
  const MainTableImage a = sent.buildMainTableImage();
  const MainTableImage b = back.buildMainTableImage();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 32 < 27 && a[i] != b[i]) ++differences;
  }
  for (int t = 1; t <= kShortTableCount; ++t) {
    const ShortTable x = sent.buildShortTable(t);
    const ShortTable y = back.buildShortTable(t);
    for (std::size_t i = 0; i < shortTableWriteLength(t); ++i) {
      if (x[i] != y[i]) ++differences;
    }
  }
  return differences;
}

class FaultSoak : public ::testing::TestWithParam<FaultLevel> {};

TEST_P(FaultSoak, EveryWriteReadsBackWholeAndTheTelemetryKeepsComing) {
  const FaultLevel& level = GetParam();
  sim::SimConfig config;
  config.baud = 115200;
  config.seed = level.seed;
  sim::FaultConfig faults;
  faults.noise = level.noise;
  faults.corrupt = level.corrupt;
  faults.drop = level.drop;
  faults.duplicate = level.duplicate;
  faults.seed = level.seed;
  SimWire wire(config, faults);
  auto& link = wire.rig.link;
  std::mt19937 rng(level.seed);
  auto idle = [&] { return link.identified() && link.expectedReply() == 1; };

  link.PortONClick();
  ASSERT_TRUE(wire.runUntil(idle, 10.0));
  for (int round = 1; round <= 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Parameters: read, change two, write, read back.
    link.ReadParams();
    ASSERT_TRUE(wire.runUntil(idle, 30.0));
    ParamImage params = wire.rig.params;
    params[kOctaneByte] = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(-32, 32)(rng));
    params[kZeroCorrectionByte] = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(-60, 60)(rng));
    wire.rig.params = params;
    link.WriteParams();
    ASSERT_TRUE(wire.runUntil(idle, 30.0));
    wire.rig.params.fill(0);
    link.ReadParams();
    ASSERT_TRUE(wire.runUntil(idle, 30.0));
    ASSERT_EQ(wire.rig.params, params);
    ASSERT_EQ(wire.controller.params(), params);

    // Curves: read, change all, write, read back.
    link.ReadTable();
    ASSERT_TRUE(wire.runUntil(idle, 120.0));
    CalibrationSet& set = wire.rig.calibration;
    std::uniform_int_distribution<int> halfDegrees(0, 100);
    for (int slot = 0; slot < 64; ++slot) {
      for (int k = 0; k < 27; ++k) set.setValue(slot, k, halfDegrees(rng) * 0.5);
    }
    set.setValue(kTemperatureSlot, 0, std::uniform_int_distribution<int>(-20, 20)(rng) * 0.5);
    const CalibrationSet sent = set;
    link.WriteTable();
    ASSERT_TRUE(wire.runUntil(idle, 120.0));
    set = CalibrationSet{};
    link.ReadTable();
    ASSERT_TRUE(wire.runUntil(idle, 120.0));
    ASSERT_EQ(curveDifferences(sent, set), 0);
    ASSERT_EQ(curveDifferences(sent, wire.controller.calibration()), 0);

    // The live display: a second with no transfer brings telemetry, every record whole.
    const std::size_t before = wire.rig.events.telemetry.size();
    wire.runUntil([] { return false; }, 1.0);
    ASSERT_GT(wire.rig.events.telemetry.size(), before);
    for (std::size_t i = before; i < wire.rig.events.telemetry.size(); ++i) {
      ASSERT_GE(wire.rig.events.telemetry[i].size(), 19u);
    }
  }
  std::printf("%s: %.0f s on the simulated clock, %zu records, %d mismatches\n", level.name, wire.now,
              wire.rig.events.telemetry.size(), link.mismatchCount());
}

INSTANTIATE_TEST_SUITE_P(ThreeLevels, FaultSoak,
                         ::testing::Values(FaultLevel{"light", 0.05, 0.01, 0.0005, 0.01, 1},
                                           FaultLevel{"medium", 0.2, 0.05, 0.002, 0.05, 2},
                                           FaultLevel{"heavy", 0.4, 0.1, 0.005, 0.1, 3}),
                         [](const ::testing::TestParamInfo<FaultLevel>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelt::test
