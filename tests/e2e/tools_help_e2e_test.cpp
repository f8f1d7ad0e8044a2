// `--help` and `-h` on every command of the tools print its usage and succeed; the tools speak
// the program's language.
#include <gtest/gtest.h>

#include "process.h"

namespace zelt::test {
namespace {

// True when part occurs anywhere in text; an empty part would always match, since find of an empty
// string returns 0.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each case runs the command-line tool and needs exit code 0, nothing on standard error, and both
// the Russian usage heading and one usage line of that command on standard output.
TEST(ToolsHelp, EveryCommandOfTheCommandLineToolShowsItsOwnUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string shows;
  };
  // Some cases put the help flag after other arguments, such as after --port /dev/null or after
  // the two files of map diff, so the flag must be honoured wherever it stands and before those
  // arguments are used.
  const Case cases[] = {
      {{"--help"}, "zelt-cli map diff A B"},
      {{"help"}, "zelt-cli log runs LOG..."},
      {{"link", "--help"}, "zelt-cli link soak --port PATH"},
      {{"link", "identify", "--help"}, "zelt-cli link identify --port PATH"},
      {{"link", "read", "-h"}, "zelt-cli link read --port PATH -o OUT.zfd"},
      {{"link", "write", "--help"}, "zelt-cli link write --port PATH IN.zfd"},
      {{"link", "monitor", "--port", "/dev/null", "--help"}, "zelt-cli link monitor --port PATH --log OUT.zfl"},
      {{"link", "mode", "--help"}, "zelt-cli link mode --port PATH MODE"},
      {{"link", "flash", "--help"}, "zelt-cli link flash --port PATH FIRMWARE.zbf"},
      {{"link", "soak", "--help"}, "zelt-cli link soak --port PATH"},
      {{"map", "--help"}, "zelt-cli map convert IN OUT.zfd"},
      {{"map", "show", "--help"}, "zelt-cli map show FILE"},
      {{"map", "convert", "--help"}, "zelt-cli map convert IN OUT.zfd"},
      {{"map", "diff", "--help"}, "zelt-cli map diff A B"},
      {{"map", "diff", "a.zfd", "b.zfd", "-h"}, "zelt-cli map diff A B"},
      {{"log", "--help"}, "zelt-cli log analyze LOG..."},
      {{"log", "show", "--help"}, "zelt-cli log show FILE"},
      {{"log", "analyze", "--help"}, "zelt-cli log analyze LOG..."},
      {{"log", "runs", "--help"}, "zelt-cli log runs LOG... [--csv | --json]"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {ZELT_CLI_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The trace names at most the first two arguments, which is enough to tell the failing case
    // apart.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
    const auto r = runProgram(args, 30);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Использование: ")) << r.out;
    EXPECT_TRUE(has(r.out, c.shows)) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // One command's help is that command's alone.
  const auto one = runProgram({ZELT_CLI_PATH, "map", "diff", "--help"}, 30);
  // Looking for the sibling command map show catches a help text that prints the whole map group
  // instead of the diff command alone.
  EXPECT_FALSE(has(one.out, "map show")) << one.out;
}

// Three mistakes and their exit codes: an unknown option gives 2 and must not carry the English
// option parser text, an unknown command gives 1 with a Russian message naming it, and log runs
// without any log gives 1 with its usage on standard error.
TEST(ToolsHelp, MistakesOnTheCommandLineAreToldInRussian) {
  auto r = runProgram({ZELT_CLI_PATH, "map", "diff", "--colour"}, 30);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE(has(r.err, "Unknown option")) << r.err;
  r = runProgram({ZELT_CLI_PATH, "frobnicate"}, 30);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(has(r.err, "неизвестная команда frobnicate")) << r.err;
  r = runProgram({ZELT_CLI_PATH, "log", "runs"}, 30);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(has(r.err, "Использование: zelt-cli log runs")) << r.err;
}

// Both the simulator and the repository service must accept either help flag, exit with 0 and
// print the Russian usage heading on standard output.
TEST(ToolsHelp, TheSimulatorAndTheRepositoryServiceShowTheirUsageInRussian) {
  for (const char* program : {ZELT_SIM_PATH, ZELT_REPO_SERVER_PATH}) {
    for (const char* flag : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(program) + " " + flag);
      const auto r = runProgram({program, flag}, 30);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(has(r.out, "Использование: ")) << r.out;
    }
  }
}

}  // namespace
}  // namespace zelt::test
