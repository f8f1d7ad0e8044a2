#pragma once

#include <string>
#include <string_view>

#include "maps/map_table.h"

namespace zelt {

// A block of the table as a spreadsheet takes it from the clipboard: one line per row, cells
// separated by tabs, each value as the shortest decimal that is the stored value, with the
// given separator; every line ends with a line feed.
[[nodiscard]] std::string copyTableBlock(const MapTable& table, CellRect block, char decimalSeparator);

// Tab-separated text from a spreadsheet as rows of numbers: lines end with LF or CR LF (a last
// line end is optional), numbers take a comma or a point. Text that is not all numbers, or
// whose lines differ in length, is refused with the reason (UTF-8) in `error`.
[[nodiscard]] bool parseTableText(std::string_view text, ValueBlock& block, std::string& error);

}  // namespace zelt
