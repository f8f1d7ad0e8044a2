// The deterministic simulation of the link and the write paths: seeded schedules of user
// actions, chopped controller bytes and port losses, with every check after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
// wanted, and a failure prints the seed that replays it exactly. ZELT_SYNC_OLD=answers,
// autoread, modes, undo or params runs that decision the way it was taken before, to see the
// checks fail.
TEST(SyncSimulation, SeededSchedulesKeepEveryCheck) {
  const std::uint64_t first = fromEnvironment("ZELT_SYNC_FIRST_SEED", 1);
  const std::uint64_t count = fromEnvironment("ZELT_SYNC_SEEDS", 300);
  SimulationOptions options;
  const char* old = std::getenv("ZELT_SYNC_OLD");
  const std::string_view oldWay = old != nullptr ? old : "";
  options.recheckAnswers = oldWay != "answers";
  options.autoReadIntoMap = oldWay == "autoread";
  options.modeSwitchGuard = oldWay != "modes";
  options.undoKeepsOrigin = oldWay != "undo";
  options.paramsGuard = oldWay != "params";
  const auto failures = runSeeds(first, count, options);
  EXPECT_TRUE(failures.empty()) << failures.size() << " failing schedules, the first:\n" << joined(failures);
}

// The schedules reach the paths they are meant to check.
TEST(SyncSimulation, SchedulesReachQuestionsWritesAndLosses) {
  SyncSimulation::Reached total;
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    SyncSimulation sim(seed);
    (void)sim.run();
    total.questions += sim.reached.questions;
    total.yes += sim.reached.yes;
    total.curveWritesAcknowledged += sim.reached.curveWritesAcknowledged;
    total.paramWritesAcknowledged += sim.reached.paramWritesAcknowledged;
    total.losses += sim.reached.losses;
    total.refusedAnswers += sim.reached.refusedAnswers;
    total.firmwareStarted += sim.reached.firmwareStarted;
    total.firmwareDone += sim.reached.firmwareDone;
  }
  EXPECT_GT(total.questions, 40);
  EXPECT_GT(total.curveWritesAcknowledged, 3);
  EXPECT_GT(total.paramWritesAcknowledged, 10);
  EXPECT_GT(total.losses, 100);
  EXPECT_GT(total.refusedAnswers, 10);
  EXPECT_GT(total.firmwareStarted, 10);
  EXPECT_GT(total.firmwareDone, 2);
  std::printf("questions %d, yes %d, curve writes %d, parameter writes %d, losses %d, messages %d, "
              "firmware updates %d started %d done\n",
              total.questions, total.yes, total.curveWritesAcknowledged, total.paramWritesAcknowledged,
              total.losses, total.refusedAnswers, total.firmwareStarted, total.firmwareDone);
}

TEST(SyncSimulation, ASeedReplaysExactly) {
  SyncSimulation a(77);
  SyncSimulation b(77);
  EXPECT_TRUE(a.run() == b.run());
  EXPECT_EQ(a.port.writtenData(), b.port.writtenData());
}

// The checks can fail: each of these schedules runs a decision the way it was taken before.
bool anyContains(const std::vector<std::string>& failures, std::string_view what) {
  return std::any_of(failures.begin(), failures.end(),
                     [&](const std::string& f) { return f.find(what) != std::string::npos; });
}

TEST(SyncSimulation, ChecksCatchAYesThatWritesWhateverHappenedMeanwhile) {
  SimulationOptions old;
  old.recheckAnswers = false;
  const auto failures = runSeeds(1, 300, old);
  EXPECT_TRUE(anyContains(failures, "did not confirm in this identification") ||
              anyContains(failures, "other curves than the ones shown when confirmed"))
      << joined(failures);
}

TEST(SyncSimulation, ChecksCatchAReadAfterConnectingThatReplacesTheMap) {
  SimulationOptions old;
  old.autoReadIntoMap = true;
  const auto failures = runSeeds(1, 300, old);
  EXPECT_TRUE(anyContains(failures, "read nobody asked for")) << joined(failures);
}

TEST(SyncSimulation, ChecksCatchAnUndoThatLeavesTheRecordOfWhatFilledTheCurves) {
  SimulationOptions old;
  old.undoKeepsOrigin = false;
  const auto failures = runSeeds(1, 300, old);
  EXPECT_TRUE(anyContains(failures, "a curve set nothing filled went out")) << joined(failures);
}

TEST(SyncSimulation, ChecksCatchAParameterWriteOfAnImageNothingFilled) {
  SimulationOptions old;
  old.paramsGuard = false;
  const auto failures = runSeeds(1, 300, old);
  EXPECT_TRUE(anyContains(failures, "a parameter image nothing filled went out")) << joined(failures);
}

}  // namespace
}  // namespace zelt::test
