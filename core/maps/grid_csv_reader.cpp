/*
 * Parses a characteristic's grid back from CSV text and puts it into a calibration set.
 * readGridCsv splits the text into non-empty numbered lines, picks the separator from the first
 * one, checks the header against the characteristic's axis grid and each following row's label,
 * width and value limits. Each fault becomes an English problem line, while the rows it could read
 * are still collected. applyGridCsv writes rows into the set only when there are no problems and
 * the row count matches, so reading comes first and applying after.
 */
#include "maps/grid_csv_reader.h"

#include <charconv>
#include <cmath>

#include "maps/characteristic_profile.h"
#include "maps/map_table.h"

namespace zelt {
namespace {

// Shortest round-trip text from to_chars; any non-finite value, infinities included, prints as
// nan.
std::string number(double value) {
  if (!std::isfinite(value)) return "nan";
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

// One CSV line into cells: quoted cells may hold the separator, "" is a quote inside them.
std::vector<std::string> splitCells(std::string_view line, char separator) {
  // Starting with one empty cell means an empty line gives one cell and a trailing separator an
  // empty last cell; a;"b;c"; gives a, b;c and an empty cell.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        cells.back() += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == separator) {
      cells.emplace_back();
    } else {
      cells.back() += ch;
    }
  }
  return cells;
}

std::string unitOf(AxisGrid grid) {
  switch (grid) {
    case AxisGrid::RpmA:
    case AxisGrid::RpmB: return " rpm";
    case AxisGrid::Temperature: return " °C";
    case AxisGrid::Voltage: return " mV";
  }
  return {};
}

}  // namespace

GridCsv readGridCsv(std::string_view text, int characteristic) {
  GridCsv result;
  result.characteristic = characteristic;
  if (characteristic < 0 || characteristic >= kCharacteristicCount) {
    result.problems.push_back("characteristic " + std::to_string(characteristic) + " is not 0..7");
    return result;
  }
  // Only the axis grid and the y limits of this profile are used below.
  const CharacteristicProfile profile = characteristicProfile(characteristic, 0);
  const auto grid = profile.gridPoints();
  const bool load = isLoadCharacteristic(characteristic);
  const int expectedRows = load ? kLoadCurvesPerCharacteristic : 1;
  // The byte order mark is dropped before splitting, so it cannot end up inside the header's first
  // cell.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  // Lines with their numbers in the file; empty ones are skipped.
  std::vector<std::pair<int, std::string_view>> lines;
  int lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line holding only blanks, tabs, semicolons or commas counts as empty and is skipped, while
    // lineNumber still counts it so messages point at the real line.
    if (line.find_first_not_of(" \t;,") != std::string_view::npos) lines.emplace_back(lineNumber, line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (lines.empty()) {
    result.problems.push_back("the grid is empty");
    return result;
  }
  const std::string_view first = lines.front().second;
  // Semicolon wins over tab, tab over comma, judged on the first kept line only; in x;1,5 the
  // separator is ';' and 1,5 stays one cell.
  const char separator = first.find(';') != std::string_view::npos    ? ';'
                         : first.find('\t') != std::string_view::npos ? '\t'
                                                                      : ',';
  const std::string where = " (" + number(grid.front()) + ".." + number(grid.back()) + unitOf(profile.grid) + ")";

  // The first row: free text, then the grid.
  const auto header = splitCells(first, separator);
  const std::string firstLine = "line " + std::to_string(lines.front().first);
  // splitCells always returns at least one cell, so size() − 1 cannot wrap. A wrong width is
  // reported once; otherwise each header point within 0.5 of its grid point passes, e.g. 1000.4
  // for 1000.
  if (header.size() != grid.size() + 1) {
    result.problems.push_back(firstLine + ": " + std::to_string(header.size() - 1) + " grid points, expected " +
                              std::to_string(grid.size()) + where);
  } else {
    for (std::size_t k = 0; k < grid.size(); ++k) {
      double x = 0;
      if (!parseDecimal(header[k + 1], x) || std::fabs(x - grid[k]) >= 0.5) {
        result.problems.push_back(firstLine + ", column " + std::to_string(k + 2) + ": \"" + header[k + 1] +
                                  "\" is not grid point " + number(grid[k]) + unitOf(profile.grid));
      }
    }
  }

  // Every kept line after the header is a value row; extra rows are reported and left out by the
  // loop bound, and missing ones leave rows short.
  const int found = static_cast<int>(lines.size()) - 1;
  if (found != expectedRows) {
    result.problems.push_back(std::to_string(found) + (found == 1 ? " row" : " rows") + " of values, expected " +
                              std::to_string(expectedRows) + (load ? " (load curves 1..16)" : " (one curve)"));
  }
  for (int row = 1; row <= found && row <= expectedRows; ++row) {
    const auto& [number_, line] = lines[static_cast<std::size_t>(row)];
    const std::string at = "line " + std::to_string(number_);
    const auto cells = splitCells(line, separator);
    double label = 0;
    // The label must equal the row number, e.g. 3 or 3.0 for the third row. A skipped row shifts
    // later rows against their curve numbers, but it always adds a problem, so such a result is
    // never applied.
    if (!parseDecimal(cells[0], label) || label != row) {
      result.problems.push_back(at + ": the row starts with \"" + cells[0] + "\", expected load curve " +
                                std::to_string(row));
      continue;
    }
    if (cells.size() != grid.size() + 1) {
      result.problems.push_back(at + ": " + std::to_string(cells.size() - 1) + " values, expected " +
                                std::to_string(grid.size()));
      continue;
    }
    std::vector<double> values;
    for (std::size_t k = 0; k < grid.size(); ++k) {
      const std::string cell = (load ? "load curve " + std::to_string(row) + ", " : std::string()) + number(grid[k]) +
                               unitOf(profile.grid) + " (" + at + ", column " + std::to_string(k + 2) + ")";
      double v = 0;
      if (!parseDecimal(cells[k + 1], v)) {
        result.problems.push_back(cell + ": \"" + cells[k + 1] + "\" is not a number");
      } else if (v < profile.yMin || v > profile.yMax) {
        result.problems.push_back(cell + ": " + number(v) + " is outside " + number(profile.yMin) + ".." +
                                  number(profile.yMax));
      }
      // A faulty value is still pushed so the row keeps one entry per grid point; the recorded
      // problem is what blocks applying it.
      values.push_back(v);
    }
    result.rows.push_back(std::move(values));
  }
  return result;
}

bool applyGridCsv(const GridCsv& grid, CalibrationSet& set) {
  const int expectedRows = isLoadCharacteristic(grid.characteristic) ? kLoadCurvesPerCharacteristic : 1;
  // Checking the row count as well keeps rows[row − 1] in range for any GridCsv, not only one from
  // readGridCsv.
  if (!grid.ok() || static_cast<int>(grid.rows.size()) != expectedRows) return false;
  for (int row = 1; row <= expectedRows; ++row) {
    // Row n goes to load curve n of the characteristic; a single-curve characteristic uses row 1
    // only.
    const int slot = CalibrationSet::slotOf(grid.characteristic, row);
    const auto& values = grid.rows[static_cast<std::size_t>(row - 1)];
    // Values are not clamped here; readGridCsv has already reported any outside the limits.
    for (std::size_t k = 0; k < values.size(); ++k) set.setValue(slot, static_cast<int>(k), values[k]);
  }
  return true;
}

}  // namespace zelt
