/*
 * Runs the command-line program as a child process against fixture maps and logs and checks its
 * output text and exit codes. Each test goes through `cli`, which passes the arguments and a time
 * limit to `runProgram`, takes its inputs from `data` and writes into a folder from `scratch`. Map
 * and log commands are checked for JSON and CSV content, damaged copies of every fixture only for
 * an exit code of 0 or 1, and the link monitor against a simulator that falls silent, with the
 * recorded log read back through `LogReader`.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "monitor/log_reader.h"
#include "process.h"
#include "util/atomic_file.h"

namespace zelt::test {
namespace {

namespace fs = std::filesystem;

// The default limit of 60 suits most commands; the monitor test passes its own.
RunResult cli(std::vector<std::string> args, double limit = 60) {
  return runProgram(ZELT_CLI_PATH, args, limit);
}

// Builds a path under the directory named by ZELT_TEST_DATA_DIR, so the tests do not depend on the
// working directory.
std::string data(const std::string& name) {
  return (std::filesystem::path(ZELT_TEST_DATA_DIR) / name).string();
}

// Removes whatever an earlier run left under this name before creating the folder, so each test
// starts from an empty directory; the name suffix keeps tests apart.
fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zelt-e2e-files-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Each case shows one of the three map formats as JSON and needs exit 0, a fragment only that
// format prints, and no "null" anywhere in the output.
TEST(CliMap, ShowsEveryFormatAsJson) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{"map", "show", data("maps/full_map.zfd"), "--json"}, "\"magic\":\"ZTFD006\""},
      {{"map", "show", data("maps/free_edition.z5u"), "--json"}, "\"curves\":[["},
      {{"map", "show", data("maps/kvrn.kvz"), "--into", "2", "--json"}, "\"params_hex\":\""},
  };
  for (const auto& c : cases) {
    const auto r = cli(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // args[2] is the fixture path, which tells the failing case apart.
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args[2];
    EXPECT_EQ(r.out.find("null"), std::string::npos) << c.args[2];
  }
}

TEST(CliMap, ConvertWritesAMapFileThatShowsTheSame) {
  const fs::path dir = scratch("convert");
  const std::string out = (dir / "from_kvz.zfd").string();
  auto r = cli({"map", "convert", data("maps/kvrn.kvz"), out, "--into", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 45928 bytes is the size of a whole .zfd file, the same size a map read from the controller
  // has.
  EXPECT_EQ(fs::file_size(out), 45928u);
  const auto fromKvz = cli({"map", "show", data("maps/kvrn.kvz"), "--into", "1", "--json"});
  const auto fromZfd = cli({"map", "show", out, "--json"});
  // The curves and parameters agree; the magic differs (a .kvz load keeps the magic in memory).
  EXPECT_EQ(fromKvz.out.substr(fromKvz.out.find("\"curves\"")),
            fromZfd.out.substr(fromZfd.out.find("\"curves\"")));
  fs::remove_all(dir);
}

// Covers CSV, JSON and plain output and a file with the wrong magic, which must exit 1 with the
// version message.
TEST(CliLog, ShowsLogsAndOscillograms) {
  auto r = cli({"log", "show", data("monitor/three_records.zfl"), "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("index,timestamp,engine_speed,", 0), 0u);
  // One header line plus three records gives four newlines.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  // Each value in its own precision: the period code 33333.332 is a float, not 33333.33203125.
  EXPECT_NE(
      r.out.find("\n0,2023-03-15T00:00:00.000,100,1,20,96,0,13.5,0,1,4,2.5,100000,0,0,0,8,0,10,3,3,0,0,0\n"),
      std::string::npos);
  EXPECT_TRUE(r.out.ends_with(
      "\n2,2023-03-15T00:00:02.000,300,1.125,20,96,0,13.5,0,3,4,2.5,33333.332,2,0,0,8,2,10,3,3,0,0,0\n"));
  r = cli({"log", "show", data("monitor/hundred_records.zfl"), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Indexes count from 0, so index 99 is the last of the hundred records.
  EXPECT_NE(r.out.find("\"index\":99"), std::string::npos);
  r = cli({"log", "show", data("monitor/ten_samples.zfo")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 10);
  r = cli({"log", "show", data("monitor/wrong_magic.zfl")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Формат данных не соответствует версии программы."), std::string::npos);
}

// Truncated and damaged copies of every fixture: each gives a clean result or a one-line
// error, never a crash.
TEST(CliFiles, DamagedFilesNeverCrash) {
  const fs::path dir = scratch("damaged");
  const std::vector<std::string> fixtures = {"maps/full_map.zfd", "maps/free_edition.z5u", "maps/kvrn.kvz",
                                             "monitor/hundred_records.zfl", "monitor/ten_samples.zfo"};
  int runs = 0;
  for (const auto& name : fixtures) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(readWholeFile(data(name), bytes, error)) << error;
    const std::string ext = fs::path(name).extension().string();
    std::vector<Bytes> variants;
    // Cuts at 0, 1, 7 and 8 bytes, at half and one byte short; std::min keeps a cut inside a file
    // shorter than it, e.g. a cut of 8 on a 5-byte file keeps all 5 bytes.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, bytes.size() / 2,
                            bytes.size() - 1}) {
      variants.emplace_back(bytes.begin(),
                            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(cut, bytes.size())));
    }
    Bytes flipped = bytes;
    // Starts at byte 0, so the first header byte is damaged too, then every 97th byte after it.
    for (std::size_t i = 0; i < flipped.size(); i += 97) flipped[i] ^= 0xFF;
    variants.push_back(flipped);
    Bytes grown = bytes;
    // Adds 333 bytes of 0xEE past the real end.
    grown.resize(bytes.size() + 333, 0xEE);
    variants.push_back(grown);
    for (std::size_t v = 0; v < variants.size(); ++v) {
      // The copy keeps the fixture's extension, which also picks map show or log show below.
      const std::string file = (dir / ("v" + std::to_string(v) + ext)).string();
      ASSERT_TRUE(writeFileAtomically(file, variants[v]).ok);
      const bool isMap = ext == ".zfd" || ext == ".z5u" || ext == ".kvz";
      const auto r = isMap ? cli({"map", "show", file, "--json"}) : cli({"log", "show", file, "--csv"});
      // With six cuts, one flipped and one grown copy, each fixture gives eight variants; any exit
      // code other than 0 or 1 fails.
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1)
          << name << " variant " << v << ": " << r.exitCode << r.err;
      ++runs;
    }
  }
  // Guards against the loops running zero times and passing without checking anything.
  EXPECT_GT(runs, 0);
  fs::remove_all(dir);
}

TEST(CliMonitor, RecordsALogAndRecoversFromASilentStretch) {
  const fs::path dir = scratch("monitor");
  // Telemetry at 20 records a second that stops at 2 for 2, inside the 7 seconds the monitor
  // records.
  Simulator sim({"--baud", "115200", "--telemetry-hz", "20", "--silence-at", "2", "--silence-for", "2"});
  const std::string log = (dir / "drive.zfl").string();
  const auto r = cli({"link", "monitor", "--port", sim.port, "--baud", "115200", "--log", log, "--seconds",
                      "7", "--with-maps"},
                     60);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  LogReader reader;
  ASSERT_TRUE(reader.open(log).ok);
  // --with-maps must leave calibration data in the log.
  EXPECT_TRUE(reader.hasCalibration());
  ASSERT_GT(reader.recordCount(), 30);
  // Somewhere the records stop for the silence and then go on.
  TelemetryRecord previous;
  TelemetryRecord record;
  ASSERT_TRUE(reader.readRecord(0, previous));
  double longestGapSeconds = 0;
  for (std::int64_t i = 1; i < reader.recordCount(); ++i) {
    ASSERT_TRUE(reader.readRecord(i, record));
    // Timestamps count days, so multiplying by 86400 gives seconds; a 2 s gap is about 0.0000231
    // days.
    longestGapSeconds = std::max(longestGapSeconds, (record.timestamp - previous.timestamp) * 86400.0);
    previous = record;
  }
  EXPECT_GT(longestGapSeconds, 1.5);
  // The gap must lie around the 2 s silence: above 1.5 and below 4.5 seconds.
  EXPECT_LT(longestGapSeconds, 4.5);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelt::test
