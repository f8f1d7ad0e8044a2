#pragma once

#include <string>

#include "analysis/cell_grid.h"
#include "maps/characteristic_name.h"

namespace zelt {

// A figure rounded to `decimals` places, without trailing zeros, "." as the separator.
[[nodiscard]] std::string analysisNumber(double value, int decimals = 3);

// The grid as CSV: a header line, then one line per visited cell, then one line each for the
// records while stopped, starting and in other modes (with empty cell columns).
[[nodiscard]] std::string cellGridCsv(const CellGrid& grid);

// What the grid window reads out for the cell under the mouse, in Russian.
[[nodiscard]] std::string cellReadout(const CellGrid& grid, const CellIndex& cell);

}  // namespace zelt
