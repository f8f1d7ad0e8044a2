/*
 * Runs `map diff` on full_map.zfd against itself, against a changed copy and against a .kvz map,
 * and checks exit code 0 for no difference, 1 for differences and 2 for errors, along with exact
 * text and JSON output. The fixture's constructor writes the changed copy into a folder named
 * after the process id and its destructor removes that folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "process.h"

namespace zelt::test {
namespace {

namespace fs = std::filesystem;

RunResult cli(std::vector<std::string> args) {
  return runProgram(ZELT_CLI_PATH, args, 60);
}

std::string data(const std::string& name) {
  return (std::filesystem::path(ZELT_TEST_DATA_DIR) / name).string();
}

class CliMapDiff : public ::testing::Test {
 protected:
  CliMapDiff() {
    // A folder of this process's own: the tests run as processes side by side.
    m_dir = fs::temp_directory_path() / ("zelt-e2e-map-diff-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // full_map.zfd with "Бензин 1" curve 1 at 1221 rpm (slot 0, point 8: 12°) set to 21.5° and
    // the cylinder byte (11) set to 8.
    std::ifstream in(data("maps/full_map.zfd"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double value = 21.5;
    // Curves start at byte 720 and each point takes 8 bytes, so slot 0, point 8 is byte 784.
    std::memcpy(bytes.data() + 720 + 8 * 8, &value, 8);
    // Byte 45864, the first byte of the parameter image, holds the cylinder count.
    bytes[45864] = 8;
    changed = (m_dir / "changed.zfd").string();
    std::ofstream(changed, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~CliMapDiff() override { fs::remove_all(m_dir); }

  fs::path m_dir;
  std::string changed;
};

TEST_F(CliMapDiff, EqualMapsExitZero) {
  const auto r = cli({"map", "diff", data("maps/full_map.zfd"), data("maps/full_map.zfd")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Equal maps print only the count line, both counts zero.
  EXPECT_EQ(r.out, "различий: точек 0, полей параметров 0\n");
}

TEST_F(CliMapDiff, TextNamesEachPointAndFieldWithBothValues) {
  const auto r = cli({"map", "diff", data("maps/full_map.zfd"), changed});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out,
            "Бензин 1, Расход №1, 1221 об/мин: 12 -> 21.5 (9.5)\n"
            "Количество цилиндров: 11 -> 8\n"
            "различий: точек 1, полей параметров 1\n");
}

TEST_F(CliMapDiff, JsonHoldsOneObjectPerPointAndField) {
  // The arguments are swapped, so a is 21.5 and b is 12; the difference is b - a, -9.5 here and
  // 9.5 in the text test.
  const auto r = cli({"map", "diff", changed, data("maps/full_map.zfd"), "--json"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.out,
            "{\"points\":[{\"characteristic\":\"Бензин 1\",\"characteristic_index\":0,\"load_curve\":1,"
            "\"point\":8,\"rpm\":1221,\"a\":21.5,\"b\":12,\"difference\":-9.5}],"
            "\"params\":[{\"field\":\"Количество цилиндров\",\"a\":8,\"b\":11}]}\n");
}

TEST_F(CliMapDiff, ErrorsExitTwo) {
  // A missing file, a log given as a map, and a single file: each must exit 2 with a message.
  const std::vector<std::vector<std::string>> cases = {
      {"map", "diff", data("maps/full_map.zfd"), (m_dir / "missing.zfd").string()},
      {"map", "diff", data("maps/full_map.zfd"), data("monitor/three_records.zfl")},
      {"map", "diff", data("maps/full_map.zfd")},
  };
  for (const auto& args : cases) {
    const auto r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(CliMapDiff, FilesWithoutParametersCompareOnlyCurves) {
  // A .kvz load fills one characteristic; the parameter image is not compared.
  const auto r = cli({"map", "diff", data("maps/kvrn.kvz"), data("maps/kvrn.kvz"), "--into", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // Against a map with parameters, the .kvz side still gives an empty parameter list, while the
  // curves differ and the exit code is 1.
  const auto d = cli({"map", "diff", data("maps/kvrn.kvz"), data("maps/full_map.zfd"), "--json"});
  EXPECT_EQ(d.exitCode, 1);
  EXPECT_NE(d.out.find("\"params\":[]"), std::string::npos);
}

}  // namespace
}  // namespace zelt::test
