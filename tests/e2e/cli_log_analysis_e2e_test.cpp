/*
 * Writes small logs with the analysis test helpers, runs `log analyze` and `log runs` on them
 * through the command-line program, and checks the JSON, CSV and text output, and that an
 * unreadable log or bad arguments give exit code 1 with one line of error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../analysis/analysis_test_support.h"
#include "process.h"

namespace zelt::test {
namespace {

RunResult analysisCli(std::vector<std::string> args) {
  return runProgram(ZELT_CLI_PATH, args, 60);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The seconds of the first run of a kind in `log runs --json` output; -1 when missing.
double runSeconds(const std::string& out, const std::string& kind) {
  // The key matches the exact field order with no spaces; std::stod reads the number at the start
  // of the rest and stops at the comma or brace after it.
  const std::string key = "{\"kind\":\"" + kind + "\",\"seconds\":";
  const auto at = out.find(key);
  return at == std::string::npos ? -1 : std::stod(out.substr(at + key.size()));
}

TEST(CliLogAnalysis, AnalyzePrintsOneJsonObjectPerVisitedCell) {
  AnalysisFolder folder;
  std::vector<TelemetryRecord> records;
  // Ten records at 2441 rpm on load curve 5, then ten at 3005 rpm on load curve 9, 0.1 s apart.
  for (int i = 0; i < 20; ++i) {
    records.push_back(i < 10 ? runningRecord(0.1 * i, 2441, 5.5F, 20)
                             : runningRecord(0.1 * i, 3005, 9.0F, 26));
  }
  const auto log = folder / "two.zfl";
  writeLog(log, records);

  auto r = analysisCli({"log", "analyze", log.string(), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Five objects: the two visited cells and the three totals for stop, start and other modes.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), 5);  // two cells, three totals apart
  EXPECT_TRUE(has(r.out,
                  "{\"kind\":\"cell\",\"characteristic\":0,\"characteristic_name\":\"Бензин 1\",\"rpm\":2441,\"load_curve\":5,"
                  "\"records\":10,\"seconds\":"));
  EXPECT_TRUE(has(r.out, "\"rpm\":3005,\"load_curve\":9,\"records\":10,"));
  // The 3005 rpm cell records an advance of 26 every time, so its mean is 26 and its spread 0.
  EXPECT_TRUE(has(r.out, "\"mean_advance\":26,\"advance_spread\":0,"));
  EXPECT_TRUE(has(r.out, "\"map_advance\":null,\"deviation\":null}"));

  r = analysisCli({"log", "analyze", log.string(), "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // One header line, two cell lines and three total lines.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6);
  EXPECT_TRUE(has(r.out, "\n0,Бензин 1,2441,5,10,1,20,0,80,0,0,0,,\n"));  // ten steps of 0.1 s
  EXPECT_TRUE(has(r.out, "\n-1,Стоп,0,0,0,0,,,,,,,,\n-1,Пуск,0,0,0,0,,,,,,,,\n-1,Другие режимы,0,0,0,0,,,,,,,,\n"));

  r = analysisCli({"log", "analyze", log.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "Стоп: записей 0, 0.000 с"));
  // The plain text output uses Russian labels, not the JSON field names.
  EXPECT_FALSE(has(r.out, "records"));
}

TEST(CliLogAnalysis, RunsPrintsKindTimeAndRecordNumbers) {
  AnalysisFolder folder;
  std::vector<TelemetryRecord> records;
  // From standstill at 10 km/h a second, one record every 0.5 s: leaving zero at 0.5 s (record
  // 1), 60 km/h at 6 s (record 12), 100 km/h at 10 s (record 20).
  for (int i = 0; i <= 24; ++i) {
    auto rec = runningRecord(0.5 * i, 3000, 16, 30);
    // Speed rises 5 km/h a record, one record every 0.5 s: 10 km/h a second.
    rec.vehicleSpeed = static_cast<float>(5 * i);
    records.push_back(rec);
  }
  const auto log = folder / "run.zfl";
  writeLog(log, records);
  auto r = analysisCli({"log", "runs", log.string(), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Times count from leaving zero at 0.5 s: 60 km/h at 6 s gives 5.5, 100 km/h at 10 s gives 9.5,
  // and 10 - 6 gives 4.0.
  EXPECT_NEAR(runSeconds(r.out, "0-60"), 5.5, 1e-3);
  EXPECT_NEAR(runSeconds(r.out, "0-100"), 9.5, 1e-3);
  EXPECT_NEAR(runSeconds(r.out, "60-100"), 4.0, 1e-3);
  EXPECT_TRUE(has(r.out, "\"first_record\":1,\"last_record\":12"));
  EXPECT_TRUE(has(r.out, "\"first_record\":1,\"last_record\":20"));
  EXPECT_TRUE(has(r.out, "\"first_record\":12,\"last_record\":20"));
  // Exactly three runs: 0-60, 0-100 and 60-100.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), 3);
}

TEST(CliLogAnalysis, UnreadableLogsAndBadArgumentsFailWithOneLine) {
  AnalysisFolder folder;
  auto r = analysisCli({"log", "analyze", (folder / "missing.zfl").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(has(r.err, "missing.zfl"));
  // The error must name the file and take exactly one line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  // `log runs` with no file is an error.
  r = analysisCli({"log", "runs"});
  EXPECT_EQ(r.exitCode, 1);
  r = analysisCli({"log", "analyze", (folder / "x.zfl").string(), "--tolerance", "-1"});
  EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
}  // namespace zelt::test
