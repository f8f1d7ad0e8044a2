// Killed while writing: a log being recorded keeps every record written before the kill, and a
// map being saved is afterwards either the old file or the new one, never a mixture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <unistd.h>

#include "maps/recovery_file.h"
#include "monitor/log_reader.h"
#include "process.h"

namespace zelt::test {
namespace {

namespace fs = std::filesystem;

fs::path scratchFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits until the target reports `count` completed steps, lets it go on for a moment without
// reading (its output pipe has room), kills it, and returns the last count it reported.
int killAfter(BackgroundProcess& target, int count, int extraMs) {
  int last = 0;
  while (last < count) {
    const std::string line = target.readLine(20);
    if (line.empty()) {
      ADD_FAILURE() << "the target stopped reporting";
      return last;
    }
    last = line == "A" || line == "B" ? last + 1 : std::stoi(line);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(extraMs));
  target.kill();
  return last;
}

TEST(KilledWhileWriting, ALogKeepsEveryRecordWrittenBeforeTheKill) {
  const fs::path folder = scratchFolder("zelt-kill-log");
  std::mt19937 rng(5);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const fs::path path = folder / "drive.zfl";
    BackgroundProcess target({ZELT_KILL_TARGET_PATH, "log", path.string()});
    const int reported = killAfter(target, 20 + round * 97, std::uniform_int_distribution<int>(0, 25)(rng));

    LogReader reader;
    ASSERT_TRUE(reader.open(path).ok);
    ASSERT_TRUE(reader.hasCalibration());
    ASSERT_GE(reader.recordCount(), reported);
    // Anything after the last whole record is the start of one that the kill cut off.
    const auto size = static_cast<std::int64_t>(fs::file_size(path));
    EXPECT_LT(size - static_cast<std::int64_t>(reader.headerSize()) - reader.recordCount() * 104, 104);
    for (std::int64_t i = 0; i < reader.recordCount(); ++i) {
      TelemetryRecord record;
      ASSERT_TRUE(reader.readRecord(i, record));
      ASSERT_EQ(record.labelCount, i + 1);
      ASSERT_EQ(record.engineSpeed, static_cast<float>(i + 1));
    }
  }
  fs::remove_all(folder);
}

TEST(KilledWhileWriting, ASavedMapIsTheOldOrTheNewFileNeverAMixture) {
  const fs::path folder = scratchFolder("zelt-kill-map");
  std::mt19937 rng(9);
  const fs::path path = folder / "tuning.zfd";
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    BackgroundProcess target({ZELT_KILL_TARGET_PATH, "map", path.string()});
    (void)killAfter(target, 1 + round % 4, std::uniform_int_distribution<int>(0, 40)(rng));
    const std::string saved = contents(path);
    const std::string a = contents(path.string() + ".a");
    const std::string b = contents(path.string() + ".b");
    ASSERT_EQ(a.size(), 45928u);
    ASSERT_NE(a, b);
    EXPECT_TRUE(saved == a || saved == b) << "the map file is neither of the two saved maps";
  }
  fs::remove_all(folder);
}

TEST(KilledWhileWriting, TheRecoveryFileIsAlwaysAWholeFileOfTheLastWriteOrTheOneAfter) {
  const fs::path folder = scratchFolder("zelt-kill-recovery");
  std::mt19937 rng(13);
  const fs::path path = folder / "map_recovery.zrc";
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    BackgroundProcess target({ZELT_KILL_TARGET_PATH, "recovery", path.string()});
    const int reported = killAfter(target, 1 + round * 3, std::uniform_int_distribution<int>(0, 40)(rng));
    const RecoveryReadResult read = readRecoveryFile(path);
    ASSERT_EQ(read.status, RecoveryRead::Ok);
    const ParamImage& p = read.state.map.params();
    const auto count = static_cast<int>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
    EXPECT_GE(count, reported);
    EXPECT_TRUE(read.state.curvesUnkept);
    EXPECT_TRUE(read.state.controllerCurves.has_value());
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zelt::test
