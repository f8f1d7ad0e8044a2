#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "maps/calibration_set.h"

namespace zelt {

// A characteristic's grid read back from CSV, in the layout `writeGridCsv` writes.
struct GridCsv {
  int characteristic = 0;
  // One line per fault (English, for the command line): the grid's shape, a cell that is not a
  // number, a value outside the characteristic's limits with the cell and the limits.
  std::vector<std::string> problems;
  std::vector<std::vector<double>> rows;  // load curve 1 first; as many values as the grid has

  [[nodiscard]] bool ok() const { return problems.empty(); }
};

// Reads the grid of characteristic 0..7 as written by `writeGridCsv` or saved by a spreadsheet:
// separated by commas, semicolons or tabs (the first line decides), decimal points or commas
// (a decimal comma only where commas do not separate the cells, or in a quoted cell); a UTF-8
// byte order mark, blanks around cells and empty lines are ignored. The first row must give the
// characteristic's grid (the first cell is free text), the rows after it load curves 1..16 in
// order (one row for a single curve), each with one value per grid point.
[[nodiscard]] GridCsv readGridCsv(std::string_view text, int characteristic);

// Puts a grid that was read without problems into the set; false (nothing changed) otherwise.
bool applyGridCsv(const GridCsv& grid, CalibrationSet& set);

}  // namespace zelt
