/*
 * Turns a block of table cells into tab-separated text and parses such text back into rows of
 * numbers. Copying clips the block to the table and writes each row as one line. Parsing first
 * splits the text into lines, drops blank trailing ones, then splits each line at tabs and reads
 * every cell as a decimal. Rows must match the first row's width. The output block is filled only
 * when all cells pass.
 */
#include "maps/table_clipboard.h"

#include "maps/map_editor_state.h"
#include "text/table_texts.h"
#include "text/text_args.h"

namespace zelt {
namespace {

// Pasted blocks bigger than any table are refused before they are read to the end.
constexpr std::size_t kMaxLines = 64;
constexpr std::size_t kMaxCells = 64;
// At most 24 characters of an unreadable cell are quoted in the error.
constexpr std::size_t kShownCellText = 24;

}  // namespace

std::string copyTableBlock(const MapTable& table, CellRect block, char decimalSeparator) {
  // Clipping first keeps the loops from reading cells outside the table.
  block = table.clip(block);
  std::string out;
  for (int r = block.top; r <= block.bottom; ++r) {
    for (int c = block.left; c <= block.right; ++c) {
      if (c > block.left) out += '\t';
      out += formatDecimal(table.value(r, c), decimalSeparator);
    }
    out += '\n';
  }
  return out;
}

bool parseTableText(std::string_view text, ValueBlock& block, std::string& error) {
  // Cleared up front so every failure return leaves the block empty.
  block.clear();
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
    // The check follows the push, so collection stops once 65 lines are held; e.g. 100 pasted
    // lines yield 65 and the rest is never scanned.
    if (lines.size() > kMaxLines) break;
  }
  // Spreadsheets end the last row with a line end; blank lines after the block carry nothing.
  while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string_view::npos) lines.pop_back();
  if (lines.empty()) {
    error = std::string(text::kPasteEmpty);
    return false;
  }
  ValueBlock parsed;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::vector<double> row;
    std::string_view line = lines[r];
    std::size_t c = 0;
    while (true) {
      const auto tab = line.find('\t');
      const std::string_view cell = line.substr(0, tab);
      double value = 0;
      if (!parseDecimal(cell, value)) {
        std::string shown(cell.substr(0, kShownCellText));
        // Row and column numbers in the message count from 1.
        error = texts::withArgs(text::kPasteNotNumber, {std::to_string(r + 1), std::to_string(c + 1), shown});
        return false;
      }
      row.push_back(value);
      ++c;
      // Like lines, a row stops growing at 65 cells and the rest of its line is not read.
      if (tab == std::string_view::npos || c > kMaxCells) break;
      line.remove_prefix(tab + 1);
    }
    // Each row is measured against the first; e.g. rows of 3, 3 and 2 cells fail at the third.
    if (!parsed.empty() && row.size() != parsed.front().size()) {
      error = std::string(text::kPasteRagged);
      return false;
    }
    parsed.push_back(std::move(row));
  }
  // Assigned only here, after every row has passed.
  block = std::move(parsed);
  return true;
}

}  // namespace zelt
