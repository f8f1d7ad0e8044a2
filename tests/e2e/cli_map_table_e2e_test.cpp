/*
 * Runs the command-line tool as a separate program against a map fixture and checks `map table`
 * and `map apply` end to end, through the exit code, stdout and stderr that runProgram captures.
 * The fixture gives each test a scratch folder of its own, emptied before the test and removed
 * after it. Table output is fed back into `apply`, sometimes edited and sometimes mismatched. One
 * edited cell must change exactly one stored value, and refused input must exit with 2 or 1 and
 * leave the output as it was.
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

// Each run gets a 60-second limit. Past it, runProgram kills the tool, so the test sees exit code
// 137 (128 + SIGKILL) and a note appended to err.
RunResult cli(std::vector<std::string> args) {
  return runProgram(ZELT_CLI_PATH, args, 60);
}

std::string data(const std::string& name) { return (std::filesystem::path(ZELT_TEST_DATA_DIR) / name).string(); }

std::vector<char> readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode writes the text byte for byte, so the CRLF line ends of the spreadsheet test reach
// the tool unchanged.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class CliMapTable : public ::testing::Test {
 protected:
  CliMapTable() {
    // A folder of this process's own: the tests run as processes side by side.
    m_dir = fs::temp_directory_path() / ("zelt-e2e-map-table-" + std::to_string(::getpid()));
    // Clears whatever an earlier run with the same process id left behind, so no test finds a
    // stale out.zfd.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  ~CliMapTable() override { fs::remove_all(m_dir); }
  [[nodiscard]] std::string file(const std::string& name) const { return (m_dir / name).string(); }

  fs::path m_dir;
};

TEST_F(CliMapTable, CsvHasTheWholeGridThenEveryLoadCurve) {
  const auto r = cli({"map", "table", data("maps/full_map.zfd"), "--characteristic", "0", "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The corner cell is followed by 27 rpm columns. With the 16 load rows counted below, this fixes
  // the grid at 16 × 27.
  const std::string header =
      "load\\rpm,610,651,698,751,814,888,977,1085,1221,1395,1628,1953,2441,2604,2790,3005,3255,3551,3906,4340,"
      "4883,5580,6510,7813,9766,13021,19531\n";
  const std::string curve1 = "1,0,1.5,3,4.5,6,7.5,9,10.5,12,13.5,15,16.5,18,19.5,21,22.5,24,25.5,27,28.5,30,31.5,33,"
                             "34.5,36,37.5,39\n";
  // Only the header and load curve 1 are compared byte for byte. The curve rises by 1.5 per
  // column, from 0 at 610 rpm to 39 at 19531 rpm.
  EXPECT_EQ(r.out.substr(0, header.size() + curve1.size()), header + curve1);
  // Seventeen line ends: one for the header and one for each of the 16 load curves.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 17);
}

TEST_F(CliMapTable, TextTableNamesTheCharacteristicAndAlignsTheCells) {
  const auto r = cli({"map", "table", data("maps/full_map.zfd"), "--characteristic", "6"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Text mode puts the characteristic's name on the first line and right-pads every column to the
  // width of its widest entry, instead of separating cells with commas.
  EXPECT_EQ(r.out,
            "Температура\n"
            "load\\rpm -30  -20 -10    0 10   20 30  40 50  60 70  80 90  100 110  120\n"
            "       1  51 52.5  54 55.5 57 58.5  0 1.5  3 4.5  6 7.5  9 10.5  12 13.5\n");
}

TEST_F(CliMapTable, AppliedGridReplacesOnlyThatCharacteristic) {
  auto r = cli({"map", "table", data("maps/full_map.zfd"), "--characteristic", "1", "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string grid = r.out;
  // Load curve 2 ("Газ 1" is slots 16..31), 610 rpm: its value becomes 44.5.
  const auto line = grid.find("\n2,");
  const auto end = grid.find(',', line + 3);
  grid.replace(line + 3, end - (line + 3), "44.5");
  writeText(file("grid.csv"), grid);
  r = cli({"map", "apply", data("maps/full_map.zfd"), file("grid.csv"), "--characteristic", "1", "-o", file("out.zfd")});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto before = readAll(data("maps/full_map.zfd"));
  const auto after = readAll(file("out.zfd"));
  // The written map keeps the fixture's size.
  ASSERT_EQ(after.size(), 45928u);
  const double value = 44.5;
  // The test patches the same eight bytes into the untouched fixture and then requires the whole
  // files to be equal. This proves apply changed that one value and nothing else.
  std::memcpy(before.data() + 720 + 17 * 216, &value, 8);  // slot 17, position 0
  EXPECT_TRUE(before == after);
}

TEST_F(CliMapTable, SpreadsheetGridWithSemicolonsAndDecimalCommasIsTaken) {
  // Eighteen rpm points with ';' separators and CRLF line ends, as a spreadsheet exports them. The
  // loop adds 18 cells of "12,5" to load row 1.
  std::string grid = "load\\rpm;476;500;526;556;588;625;667;714;769;833;909;1000;1111;1250;1429;1667;2000;2500\r\n1";
  for (int k = 0; k < 18; ++k) grid += ";12,5";
  grid += "\r\n";
  writeText(file("idle.csv"), grid);
  auto r = cli({"map", "apply", data("maps/full_map.zfd"), file("idle.csv"), "--characteristic", "5", "-o",
                file("out.zfd")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = cli({"map", "table", file("out.zfd"), "--characteristic", "5", "--csv"});
  // Reading the map back shows every cell as 12.5, so the ',' was taken as a decimal mark, not as
  // a separator.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "1,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5,12.5,"
                                                 "12.5,12.5,12.5,12.5,12.5\n");
}

TEST_F(CliMapTable, ValuesOutsideTheLimitsExitTwoWithALinePerCellAndWriteNothing) {
  // The fixture's temperature curve starts above the characteristic's 30°.
  auto r = cli({"map", "table", data("maps/full_map.zfd"), "--characteristic", "6", "--csv"});
  // The exit code of this table run is not checked. Its CSV is only the input that apply must
  // refuse.
  writeText(file("temp.csv"), r.out);
  r = cli({"map", "apply", data("maps/full_map.zfd"), file("temp.csv"), "--characteristic", "6", "-o",
           file("out.zfd")});
  EXPECT_EQ(r.exitCode, 2);
  const std::string p = file("temp.csv") + ": ";
  // Only the six cells from -30 to 20 °C hold 51..58.5. The cells from 30 °C on hold 0..13.5,
  // which is inside the limits, so they produce no line.
  EXPECT_EQ(r.err, p + "-30 °C (line 2, column 2): 51 is outside -30..30\n" +
                       p + "-20 °C (line 2, column 3): 52.5 is outside -30..30\n" +
                       p + "-10 °C (line 2, column 4): 54 is outside -30..30\n" +
                       p + "0 °C (line 2, column 5): 55.5 is outside -30..30\n" +
                       p + "10 °C (line 2, column 6): 57 is outside -30..30\n" +
                       p + "20 °C (line 2, column 7): 58.5 is outside -30..30\n" + "zelt-cli: nothing written\n");
  // A refused apply must not create an output file at all.
  EXPECT_FALSE(fs::exists(file("out.zfd")));
}

TEST_F(CliMapTable, GridOfAnotherShapeExitsTwoAndLeavesTheOutputAlone) {
  auto r = cli({"map", "table", data("maps/full_map.zfd"), "--characteristic", "0", "--csv"});
  writeText(file("petrol.csv"), r.out);
  // An 8-byte placeholder shows whether a refused apply touches an existing output file.
  writeText(file("out.zfd"), "previous");
  // A grid of "Бензин 1" does not fit the start curve's 18 points.
  r = cli({"map", "apply", data("maps/full_map.zfd"), file("petrol.csv"), "--characteristic", "4", "-o",
           file("out.zfd")});
  EXPECT_EQ(r.exitCode, 2);
  // Both shape errors are reported, not just the first: the header's 27 rpm points, and the 16
  // rows against a single curve.
  EXPECT_NE(r.err.find("line 1: 27 grid points, expected 18 (476..2500 rpm)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("16 rows of values, expected 1 (one curve)"), std::string::npos) << r.err;
  // Still 8 bytes, so the placeholder survived the refusal.
  EXPECT_EQ(readAll(file("out.zfd")).size(), 8u);
}

TEST_F(CliMapTable, WrongArgumentsExitOne) {
  // Six misuses: no characteristic, characteristic 8, a non-number, a missing map, and a missing
  // grid with and without -o. Each must exit with 1 and print something on stderr.
  const std::vector<std::vector<std::string>> cases = {
      {"map", "table", data("maps/full_map.zfd")},
      {"map", "table", data("maps/full_map.zfd"), "--characteristic", "8"},
      {"map", "table", data("maps/full_map.zfd"), "--characteristic", "x"},
      {"map", "table", file("missing.zfd"), "--characteristic", "0"},
      {"map", "apply", data("maps/full_map.zfd"), file("missing.csv"), "--characteristic", "0", "-o", file("o.zfd")},
      {"map", "apply", data("maps/full_map.zfd"), file("missing.csv"), "--characteristic", "0"},
  };
  for (const auto& args : cases) {
    const auto r = cli(args);
    EXPECT_EQ(r.exitCode, 1) << args[3];
    EXPECT_FALSE(r.err.empty());
  }
  // The apply run that had -o but a missing grid must not have created its output.
  EXPECT_FALSE(fs::exists(file("o.zfd")));
}

}  // namespace
}  // namespace zelt::test
