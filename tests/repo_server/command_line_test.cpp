/*
 * Checks parseCommandLine, which turns the service's arguments into a Run, Help or Error action
 * along with the options or an error text. Covers the defaults, both the '--opt value' and
 * '--opt=value' forms, and a PostgreSQL connection string in place of the SQLite path. It also
 * checks that help takes priority and which arguments are refused.
 */
#include <gtest/gtest.h>

#include "command_line.h"

namespace zelt::repo {
namespace {

TEST(CommandLine, DefaultsToSqliteOnLoopbackPort8080) {
  const CommandLine cl = parseCommandLine({});
  ASSERT_EQ(cl.action, CommandLineAction::Run);
  EXPECT_EQ(cl.options.host, "127.0.0.1");
  EXPECT_EQ(cl.options.port, 8080);
  EXPECT_EQ(cl.options.sqlitePath, "repo.sqlite");
  EXPECT_TRUE(cl.options.pgConninfo.empty());
  EXPECT_EQ(cl.options.hashIterations, kDefaultHashIterations);
}

TEST(CommandLine, TakesListenAddressDatabaseAndTuning) {
  const CommandLine cl = parseCommandLine({"--listen", "0.0.0.0:9000", "--db=/var/lib/zelt/repo.sqlite",
                                           "--threads", "8", "--kdf-iterations=200000"});
  ASSERT_EQ(cl.action, CommandLineAction::Run) << cl.error;
  EXPECT_EQ(cl.options.host, "0.0.0.0");
  EXPECT_EQ(cl.options.port, 9000);
  EXPECT_EQ(cl.options.sqlitePath, "/var/lib/zelt/repo.sqlite");
  EXPECT_EQ(cl.options.threads, 8);
  EXPECT_EQ(cl.options.hashIterations, 200000u);
}

TEST(CommandLine, TakesAPostgresConnectionString) {
  // An IPv6 host is written in brackets and stored without them, and port 0 is accepted.
  const CommandLine cl = parseCommandLine({"--pg", "host=127.0.0.1 dbname=zelt", "--listen", "[::1]:0"});
  ASSERT_EQ(cl.action, CommandLineAction::Run) << cl.error;
  EXPECT_EQ(cl.options.pgConninfo, "host=127.0.0.1 dbname=zelt");
  EXPECT_EQ(cl.options.host, "::1");
  EXPECT_EQ(cl.options.port, 0);
}

TEST(CommandLine, HelpWinsOverEverythingElse) {
  EXPECT_EQ(parseCommandLine({"--db", "x", "--help"}).action, CommandLineAction::Help);
  EXPECT_EQ(parseCommandLine({"-h"}).action, CommandLineAction::Help);
  EXPECT_NE(usageText().find("--pg"), std::string::npos);
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  // Refused: an option with no value or an empty one, both databases at once, a listen address
  // without a port, with port 65536 or with trailing text, zero threads, too few iterations, an
  // unknown option and a bare argument.
  const std::vector<std::vector<std::string>> cases = {
      {"--db"},
      {"--db", ""},
      {"--pg", ""},
      {"--db", "a.sqlite", "--pg", "dbname=x"},
      {"--listen", "127.0.0.1"},
      {"--listen", "127.0.0.1:65536"},
      {"--listen", "127.0.0.1:80x"},
      {"--threads", "0"},
      {"--kdf-iterations", "10"},
      {"--verbose"},
      {"repo.sqlite"},
  };
  for (const auto& args : cases) {
    const CommandLine cl = parseCommandLine(args);
    EXPECT_EQ(cl.action, CommandLineAction::Error) << args.front();
    EXPECT_FALSE(cl.error.empty());
  }
}

}  // namespace
}  // namespace zelt::repo
