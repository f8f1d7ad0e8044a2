// The tools never spin and never hang: a simulator whose standard input is closed sleeps in its
// loop, and a command-line tool waiting on a silent line sleeps until its time-out, then ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include "process.h"
#include "util/atomic_file.h"

namespace zelt::test {
namespace {

// User and system time of a running process, from /proc, in seconds.
double cpuSecondsOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // Fields after the command name in parentheses; utime and stime are fields 14 and 15.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14 || i == 15) {
      ticks += std::stol(field);
    }
  }
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A spinning loop takes whatever processor it is given, at least a good part of a core even on
// a busy machine; a sleeping one a few per cent. The line between them is drawn far from both.
constexpr double kSpinShare = 0.3;

TEST(QuietTools, SimulatorWithItsInputClosedDoesNotSpin) {
  Simulator sim({"--baud", "9600", "--no-gps"});
  ASSERT_FALSE(sim.port.empty());
  sim.process.closeInput();
  const double cpuBefore = cpuSecondsOf(sim.process.pid());
  const double start = wallSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double share = (cpuSecondsOf(sim.process.pid()) - cpuBefore) / (wallSeconds() - start);
  EXPECT_TRUE(sim.process.running());  // without --exit-on-eof it goes on
  EXPECT_LT(share, kSpinShare);
}

TEST(QuietTools, CommandWaitingOnASilentLineSleepsAndEndsAtItsTimeOut) {
  Simulator sim({"--baud", "9600", "--no-gps", "--silence-at", "0", "--silence-for", "600"});
  ASSERT_FALSE(sim.port.empty());
  const double start = wallSeconds();
  const auto r = runProgram({ZELT_CLI_PATH, "link", "identify", "--port", sim.port, "--timeout", "3"}, 30);
  const double wall = wallSeconds() - start;
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("не дождались"), std::string::npos) << r.err;
  EXPECT_LT(wall, 15.0);
  EXPECT_LT(r.cpuSeconds / wall, kSpinShare) << r.cpuSeconds << " s of processor in " << wall << " s";
}

// A controller the manager does not accept (so no BootEnter reaches it) answers the
// identification and sends no telemetry meanwhile (a running program's telemetry would stop the
// update at once), then the line goes quiet for good: the boot loader never speaks, and the
// command gives up within its time-out.
TEST(QuietTools, FlashGivesUpWhenTheBootLoaderNeverSpeaks) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zelt-e2e-flash-silent-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Bytes firmware(64 * 4);
  std::iota(firmware.begin(), firmware.end(), 1);
  const std::string zbf = (dir / "new.zbf").string();
  ASSERT_TRUE(writeFileAtomically(zbf, firmware).ok);

  Simulator sim({"--baud", "115200", "--no-gps", "--firmware-version", "1.6.0.9", "--telemetry-hz", "0.1",
                 "--silence-at", "2", "--silence-for", "600"});
  ASSERT_FALSE(sim.port.empty());
  const auto r = runProgram(
      {ZELT_CLI_PATH, "link", "flash", "--port", sim.port, "--baud", "115200", "--timeout", "3", zbf}, 40);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.err.find("[killed after the time limit]"), std::string::npos) << r.err;
  // The usual end: the boot loader never spoke. On a busy machine the second identification
  // reply of the connection may arrive after boot-loader mode began; that is the controller's
  // program talking, and the update stops at once with the other reason. Either way no block
  // went out and the command ended by itself.
  const bool gaveUp = r.err.find("не дождались загрузчика") != std::string::npos;
  const bool programTalked = r.err.find("продолжает работать по своей программе") != std::string::npos;
  EXPECT_TRUE(gaveUp || programTalked) << r.err;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelt::test
