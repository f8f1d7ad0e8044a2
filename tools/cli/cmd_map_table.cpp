// `map table` and `map apply`: a characteristic of a map file as a grid of load curves over
// engine speeds, and such a grid (from `map table --csv` or a spreadsheet) put back into a map.
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "maps/characteristic_name.h"
#include "maps/characteristic_profile.h"
#include "maps/grid_csv_reader.h"
#include "maps/grid_csv_writer.h"
#include "maps/zfd_writer.h"
#include "util/atomic_file.h"

namespace zelt::cli {
namespace {

// Grids are a few kilobytes; a file far larger is not one.
constexpr std::size_t kMaxGridFileSize = 1 << 20;

// Returns false when the option is absent, is not a number, or lies outside
// 0..kCharacteristicCount-1. On failure `characteristic` may already hold the rejected value, so
// callers must check the result before using it.
bool characteristicOption(const QCommandLineParser& parser, int& characteristic) {
  if (!parser.isSet("characteristic")) return false;
  bool ok = false;
  characteristic = parser.value("characteristic").toInt(&ok);
  return ok && characteristic >= 0 && characteristic < kCharacteristicCount;
}

// The grid as aligned text: the CSV's cells, each right-aligned in its column.
void printAligned(const std::string& csv) {
  // Splits the text at every newline and comma, with no quoting rules.
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < csv.size()) {
    const auto end = csv.find('\n', at);
    std::vector<std::string> cells;
    std::string line = csv.substr(at, end - at);
    std::size_t from = 0;
    while (true) {
      const auto comma = line.find(',', from);
      // When find returns npos, the substring runs to the end of the line, so the last cell is
      // kept and the inner loop then stops.
      cells.push_back(line.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(std::move(cells));
    // When the text ends with a newline, `at` reaches the size here, so no empty row is added.
    at = end + 1;
  }
  // Each column's width is the longest cell in that column over all rows; rows of different
  // lengths only widen the columns they have.
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], row[c].size());
    }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += ' ';
      // Cells are padded on the left: "5" in a column of width 3 becomes "  5".
      line += std::string(widths[c] - row[c].size(), ' ') + row[c];
    }
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int runMapTable(const QStringList& args) {
  QCommandLineParser parser;
  parser.addOption({"characteristic", "Characteristic 0..7 (\"Бензин 1\" is 0).", "N"});
  parser.addOption({"csv", "Print CSV."});
  if (!parser.parse(args.mid(1))) return fail(parser.errorText().toStdString());
  int characteristic = 0;
  // A wrong file count and a missing or invalid characteristic both give the same usage line, with
  // exit code 1.
  if (parser.positionalArguments().size() != 1 || !characteristicOption(parser, characteristic)) {
    return fail("usage: zelt-cli map table FILE --characteristic N [--csv]  (N: 0..7)");
  }
  MapImage map;
  std::string error;
  // Passes 0 as `into`, so a .kvz file is loaded into load characteristic 0.
  if (!loadMapFile(parser.positionalArguments()[0], 0, map, error)) return fail(error);
  // The CSV is built for both output forms; printAligned splits it again, so the aligned grid
  // shows the same cells as --csv.
  const std::string csv = writeGridCsv(map.calibration(), characteristic);
  if (parser.isSet("csv")) {
    std::fputs(csv.c_str(), stdout);
  } else {
    // Only the aligned form gets the characteristic's name as a title line; the --csv output is
    // the bare grid that `map apply` reads.
    std::printf("%s\n", characteristicName(characteristic).c_str());
    printAligned(csv);
  }
  return 0;
}

int runMapApply(const QStringList& args) {
  QCommandLineParser parser;
  parser.addOption({"characteristic", "Characteristic 0..7 (\"Бензин 1\" is 0).", "N"});
  parser.addOption({{"o", "output"}, "The map file to write (.zfd).", "OUT"});
  if (!parser.parse(args.mid(1))) return fail(parser.errorText().toStdString());
  int characteristic = 0;
  const QStringList files = parser.positionalArguments();
  // An output file given with -o is required; nothing is written to the input map file unless it
  // is also named as OUT.
  if (files.size() != 2 || !parser.isSet("o") || !characteristicOption(parser, characteristic)) {
    return fail("usage: zelt-cli map apply FILE GRID.csv --characteristic N -o OUT  (N: 0..7)");
  }
  MapImage map;
  std::string error;
  if (!loadMapFile(files[0], 0, map, error)) return fail(error);

  const std::string gridPath = files[1].toStdString();
  std::error_code ec;
  // The limit is 1 << 20 = 1048576 bytes. If the size query fails, ec is set and the size check is
  // skipped; readWholeFile then reports its own error.
  const auto size = std::filesystem::file_size(gridPath, ec);
  if (!ec && size > kMaxGridFileSize) return fail(gridPath + ": too large for a grid");
  Bytes bytes;
  if (!readWholeFile(gridPath, bytes, error)) return fail(gridPath + ": " + error);
  const GridCsv grid = readGridCsv(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   characteristic);
  // Every problem is printed, each prefixed with the grid path, and the exit code is 2 rather than
  // fail's 1. The map is not saved, as commands.h promises.
  if (!grid.ok()) {
    for (const auto& problem : grid.problems) std::fprintf(stderr, "%s: %s\n", gridPath.c_str(), problem.c_str());
    std::fprintf(stderr, "zelt-cli: nothing written\n");
    return 2;
  }
  // This point is reached only when readGridCsv reported no problems.
  if (!applyGridCsv(grid, map.calibration())) return fail(gridPath + ": the grid could not be applied");
  const auto saved = SaveDataToFile(map, parser.value("o").toStdString());
  if (!saved.ok) return fail(saved.message);
  return 0;
}

}  // namespace zelt::cli
