// The deterministic simulation of the link and the write paths: seeded schedules of user
// actions, chopped controller bytes and port losses, with every check after every step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sync_simulation.h"

namespace zelt::test {
namespace {

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

std::string joined(const std::vector<std::string>& failures) {
  std::string out;
  for (std::size_t i = 0; i < failures.size() && i < 3; ++i) out += failures[i] + "\n";
  return out;
}

// A few hundred schedules here; ZELT_SYNC_SEEDS=N (and ZELT_SYNC_FIRST_SEED) run as many as
// wanted, and a failure prints the seed that replays it exactly.
TEST(SyncSimulation, SeededSchedulesKeepEveryCheck) {
  const std::uint64_t first = fromEnvironment("ZELT_SYNC_FIRST_SEED", 1);
  const std::uint64_t count = fromEnvironment("ZELT_SYNC_SEEDS", 300);
  const auto failures = runSeeds(first, count);
  EXPECT_TRUE(failures.empty()) << failures.size() << " failing schedules, the first:\n" << joined(failures);
}

TEST(SyncSimulation, ASeedReplaysExactly) {
  SyncSimulation a(77);
  SyncSimulation b(77);
  EXPECT_EQ(a.run(), b.run());
  EXPECT_EQ(a.port.writtenData(), b.port.writtenData());
}

// The checks can fail: each of these schedules runs a decision the way it was taken before.
TEST(SyncSimulation, ChecksCatchAYesThatWritesWhateverHappenedMeanwhile) {
  SimulationOptions old;
  old.recheckAnswers = false;
  const auto failures = runSeeds(1, 300, old);
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures.front().find("did not confirm in this identification"), std::string::npos) << failures.front();
}

TEST(SyncSimulation, ChecksCatchAReadAfterConnectingThatReplacesTheMap) {
  SimulationOptions old;
  old.autoReadIntoMap = true;
  const auto failures = runSeeds(1, 300, old);
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures.front().find("read nobody asked for"), std::string::npos) << failures.front();
}

}  // namespace
}  // namespace zelt::test
