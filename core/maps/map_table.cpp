/*
 * Presents one characteristic of a calibration set as a table of rows and columns and runs the
 * editor's block operations on it. MapTable maps each row to a curve slot and sends every read and
 * write straight to the calibration set, so it caches no values. Each edit function first clips
 * the block and copies its current values. It then computes the wanted values and passes them to
 * writeBlock, which clamps each value through clampToProfile and writes only the cells that
 * change. As a result, a TableEdit counts only real changes and carries the clamp counts.
 * tableStepName builds a history step name from an operation and a block, and parseDecimal reads
 * typed or pasted numbers.
 */
#include "maps/map_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "maps/characteristic_name.h"
#include "maps/history_steps.h"
#include "maps/map_editor_state.h"
#include "text/history_texts.h"
#include "text/table_texts.h"
#include "text/text_args.h"

namespace zelt {
namespace {

// Differences below this are floating noise of the arithmetic, not a clamp.
constexpr double kNoise = 1e-9;

// Characteristic 7 is labelled in milliseconds and every other characteristic in degrees. Step
// names append this unit to the argument.
std::string unitOf(int characteristic) {
  return std::string(characteristic == 7 ? text::kStepMilliseconds : text::kStepDegrees);
}

// Rounds to the nearest integer before printing, so an axis point of 1220.7 is shown as 1221.
std::string wholeNumber(double value) { return std::to_string(static_cast<long long>(std::lround(value))); }

// Writes the wanted values of a block (row by row) into the table, clamped.
TableEdit writeBlock(MapTable& table, CellRect block, const std::vector<double>& wanted) {
  TableEdit edit;
  // `wanted` must hold block.cells() values in the same row-by-row order as these loops, because i
  // walks through it without a bound check.
  std::size_t i = 0;
  for (int r = block.top; r <= block.bottom; ++r) {
    for (int c = block.left; c <= block.right; ++c) {
      const double stored = clampToProfile(table.profile(), wanted[i++], edit.clamps);
      const double before = table.value(r, c);
      // The test is written as !(==) so that a cell holding NaN always counts as changed and is
      // overwritten. A stored value equal to the old one is neither written nor counted.
      if (!(stored == before)) {
        table.setValue(r, c, stored);
        ++edit.changedCells;
      }
    }
  }
  return edit;
}

// Builds a refused edit: ok is false, the reason is kept, no cells are changed and the clamp
// report is empty.
TableEdit refused(std::string_view why) {
  TableEdit edit;
  edit.ok = false;
  edit.error = std::string(why);
  return edit;
}

}  // namespace

// A characteristic out of range is clamped to 0..kCharacteristicCount-1 before its profile is
// taken. Load characteristics get kLoadCurvesPerCharacteristic rows and all others get one.
// m_profile and m_rows are initialised from the already clamped m_characteristic, so the member
// order matters.
MapTable::MapTable(CalibrationSet& set, int characteristic, int hiddenTopPoints)
    : m_set(set),
      m_characteristic(std::clamp(characteristic, 0, kCharacteristicCount - 1)),
      m_profile(characteristicProfile(m_characteristic, hiddenTopPoints)),
      m_rows(isLoadCharacteristic(m_characteristic) ? kLoadCurvesPerCharacteristic : 1) {}

// The corners are put in order first, then each edge is clamped on its own. A block lying wholly
// outside therefore collapses onto the nearest edge; for example, rows 20..25 of a 16-row table
// become 15..15.
CellRect MapTable::clip(CellRect rect) const {
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  rect.top = std::clamp(rect.top, 0, m_rows - 1);
  rect.bottom = std::clamp(rect.bottom, 0, m_rows - 1);
  rect.left = std::clamp(rect.left, 0, columns() - 1);
  rect.right = std::clamp(rect.right, 0, columns() - 1);
  return rect;
}

// Row 0 is load curve 1, so the 1-based curve number row + 1 is passed to CalibrationSet::slotOf.
int MapTable::slotOfRow(int row) const { return CalibrationSet::slotOf(m_characteristic, row + 1); }

// Cells out of range read as 0, and writes to them are ignored, so callers can probe past the
// edges without checking first.
double MapTable::value(int row, int column) const {
  if (row < 0 || row >= m_rows || column < 0 || column >= columns()) return 0;
  return m_set.value(slotOfRow(row), column);
}

void MapTable::setValue(int row, int column, double value) {
  if (row < 0 || row >= m_rows || column < 0 || column >= columns()) return;
  m_set.setValue(slotOfRow(row), column, value);
}

// Columns beyond the profile's grid read as 0.
double MapTable::axisValue(int column) const {
  const auto grid = m_profile.gridPoints();
  if (column < 0 || column >= static_cast<int>(grid.size())) return 0;
  return grid[static_cast<std::size_t>(column)];
}

// Non-finite values are skipped. `first` makes the first finite value set both ends, so a table
// with no finite value returns 0, 0.
std::pair<double, double> MapTable::valueRange() const {
  bool first = true;
  double lo = 0;
  double hi = 0;
  for (int r = 0; r < m_rows; ++r) {
    for (int c = 0; c < columns(); ++c) {
      const double v = value(r, c);
      if (!std::isfinite(v)) continue;
      if (first) {
        lo = hi = v;
        first = false;
      }
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  return {lo, hi};
}

// The checks run in order: non-finite first, then the limits with kNoise slack, then the step. At
// most one counter rises per value. Example with yMin 0, yMax 60 and step 0.5: -3 counts belowMin
// and gives 0; 3.3 rounds to 3.5 and counts offStep; 60 + 1e-12 is within the slack, so it becomes
// 60 and is not counted.
double clampToProfile(const CharacteristicProfile& profile, double value, ClampReport& report) {
  if (!std::isfinite(value)) {
    ++report.notNumber;
    return profile.yMin;
  }
  if (value < profile.yMin - kNoise) {
    ++report.belowMin;
    return profile.yMin;
  }
  if (value > profile.yMax + kNoise) {
    ++report.aboveMax;
    return profile.yMax;
  }
  double stored = std::clamp(value, profile.yMin, profile.yMax);
  if (profile.step > 0) {
    // The step is applied to the raw value and the result is clamped again, because rounding near
    // a limit can step past it. With yMax 59.8 and step 0.5, 59.8 rounds to 60 and is brought back
    // to 59.8.
    const double onStep = std::round(value / profile.step) * profile.step;
    if (std::fabs(onStep - value) > kNoise) ++report.offStep;
    stored = std::clamp(onStep, profile.yMin, profile.yMax);
  }
  return stored == 0 ? 0.0 : stored;  // no "-0" in the table
}

std::string clampReportText(const ClampReport& report, const CharacteristicProfile& profile,
                            char decimalSeparator) {
  // Returns empty text when nothing was counted. Otherwise the parts come in a fixed order (below,
  // above, off-step, not a number), joined by commas and closed with a full stop. The not-a-number
  // part names the lower limit because clampToProfile stores yMin for such values.
  if (!report.any()) return {};
  std::vector<std::string> parts;
  if (report.belowMin > 0)
    parts.push_back(std::to_string(report.belowMin) + std::string(text::kClampBelow) +
                    formatDecimal(profile.yMin, decimalSeparator));
  if (report.aboveMax > 0)
    parts.push_back(std::to_string(report.aboveMax) + std::string(text::kClampAbove) +
                    formatDecimal(profile.yMax, decimalSeparator));
  if (report.offStep > 0)
    parts.push_back(std::to_string(report.offStep) + std::string(text::kClampOffStep) +
                    formatDecimal(profile.step, decimalSeparator));
  if (report.notNumber > 0)
    parts.push_back(std::to_string(report.notNumber) + std::string(text::kClampNotNumber) +
                    formatDecimal(profile.yMin, decimalSeparator));
  std::string out(text::kClampPrefix);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  return out + ".";
}

TableEdit applyTableOperation(MapTable& table, CellRect block, TableOperation operation, double argument) {
  // A table with no columns is refused before clip is called.
  if (table.columns() <= 0) return refused(text::kNothingChanged);
  block = table.clip(block);
  const int rows = block.rows();
  const int cols = block.columns();
  std::vector<double> before;
  before.reserve(static_cast<std::size_t>(block.cells()));
  for (int r = block.top; r <= block.bottom; ++r)
    for (int c = block.left; c <= block.right; ++c) before.push_back(table.value(r, c));
  // `before` holds the block in row-major order, and `at` maps table coordinates into it. For a
  // block with top 3, left 2 and 4 columns, cell (4, 3) is at index (4-3)*4 + (3-2) = 5.
  auto at = [&](int r, int c) { return before[static_cast<std::size_t>((r - block.top) * cols + (c - block.left))]; };
  // The x of a column relative to the block's ends (0 at the left, 1 at the right).
  const double x0 = table.axisValue(block.left);
  const double x1 = table.axisValue(block.right);
  // across uses the grid's x rather than the column index, so uneven axis spacing gives uneven
  // steps. A one-column block, or ends with equal x, gives 0, which means the left value.
  auto across = [&](int c) { return cols > 1 && x1 != x0 ? (table.axisValue(c) - x0) / (x1 - x0) : 0.0; };
  // down goes by row index, so in a 5-row block the row top+1 gets 0.25.
  auto down = [&](int r) { return rows > 1 ? static_cast<double>(r - block.top) / (rows - 1) : 0.0; };

  // wanted starts as a copy, so cells an operation skips (the smoothing border) keep their values.
  // i advances in the same row-major order as `before`.
  std::vector<double> wanted = before;
  std::size_t i = 0;
  switch (operation) {
    case TableOperation::SetTo: std::fill(wanted.begin(), wanted.end(), argument); break;
    case TableOperation::Add:
      for (double& v : wanted) v += argument;
      break;
    case TableOperation::Subtract:
      for (double& v : wanted) v -= argument;
      break;
    case TableOperation::Percent:
      // Percent multiplies: an argument of 110 turns 20 into 22, and an argument of 0 sets every
      // cell to 0.
      for (double& v : wanted) v = v * argument / 100.0;
      break;
    case TableOperation::InterpolateRows:
      // With fewer than three columns there is no cell between the ends, so the request is
      // refused.
      if (cols < 3) return refused(text::kInterpolateNeedsColumns);
      for (int r = block.top; r <= block.bottom; ++r)
        for (int c = block.left; c <= block.right; ++c, ++i) {
          const double t = across(c);
          wanted[i] = (1 - t) * at(r, block.left) + t * at(r, block.right);
        }
      break;
    case TableOperation::InterpolateColumns:
      if (rows < 3) return refused(text::kInterpolateNeedsRows);
      for (int r = block.top; r <= block.bottom; ++r)
        for (int c = block.left; c <= block.right; ++c, ++i) {
          const double t = down(r);
          wanted[i] = (1 - t) * at(block.top, c) + t * at(block.bottom, c);
        }
      break;
    case TableOperation::InterpolateBoth:
      // The request is refused only when both sides are under three cells. A block of 2 rows by 5
      // columns still runs: ty is 0 or 1, so each row interpolates along itself.
      if (rows < 3 && cols < 3) return refused(text::kInterpolateNeedsBlock);
      for (int r = block.top; r <= block.bottom; ++r)
        for (int c = block.left; c <= block.right; ++c, ++i) {
          const double tx = across(c);
          const double ty = down(r);
          const double top = (1 - tx) * at(block.top, block.left) + tx * at(block.top, block.right);
          const double bottom = (1 - tx) * at(block.bottom, block.left) + tx * at(block.bottom, block.right);
          wanted[i] = (1 - ty) * top + ty * bottom;
        }
      break;
    case TableOperation::Smooth: {
      // Along a dimension of one cell there is no neighbour to take; along the others the
      // border stays.
      const bool alongRows = cols >= 3;
      const bool alongColumns = rows >= 3;
      if (!alongRows && !alongColumns) return refused(text::kSmoothNeedsBlock);
      static constexpr double kWeights[3] = {1, 2, 1};
      for (int r = block.top; r <= block.bottom; ++r)
        for (int c = block.left; c <= block.right; ++c, ++i) {
          // A dimension one cell long has no border, so a one-row block smooths every inner
          // column. Border cells are skipped, so every neighbour read below lies inside the block.
          const bool rowBorder = rows > 1 && (r == block.top || r == block.bottom);
          const bool columnBorder = cols > 1 && (c == block.left || c == block.right);
          if (rowBorder || columnBorder) continue;
          double sum = 0;
          double weights = 0;
          for (int dr = -1; dr <= 1; ++dr) {
            if (dr != 0 && !alongColumns) continue;
            for (int dc = -1; dc <= 1; ++dc) {
              if (dc != 0 && !alongRows) continue;
              const double w = kWeights[dr + 1] * kWeights[dc + 1];
              sum += w * at(r + dr, c + dc);
              weights += w;
            }
          }
          wanted[i] = sum / weights;
        }
      break;
    }
  }
  // Every operation ends here, so all results are clamped and counted by changed cells.
  return writeBlock(table, block, wanted);
}

TableEdit setTableCell(MapTable& table, int row, int column, double value) {
  // Cells outside the table are refused rather than clipped, unlike the block operations.
  if (row < 0 || row >= table.rows() || column < 0 || column >= table.columns()) return refused(text::kNothingChanged);
  return writeBlock(table, {row, column, row, column}, {value});
}

TableEdit pasteTableBlock(MapTable& table, CellRect selection, const ValueBlock& block) {
  // Empty input and rows of differing length are refused before the selection is used.
  if (block.empty() || block.front().empty()) return refused(text::kPasteEmpty);
  const int rows = static_cast<int>(block.size());
  const int cols = static_cast<int>(block.front().size());
  for (const auto& line : block)
    if (static_cast<int>(line.size()) != cols) return refused(text::kPasteRagged);
  selection = table.clip(selection);
  CellRect target = selection;
  std::vector<double> wanted;
  // A single value fills the whole clipped selection.
  if (rows == 1 && cols == 1) {
    wanted.assign(static_cast<std::size_t>(selection.cells()), block[0][0]);
  } else {
    // A one-cell selection anchors the block at its corner. For example, a 2×3 block placed at row
    // 15 of a 16-row table would need row 16, so it is refused and both sizes are named.
    if (selection.cells() == 1) {
      target = {selection.top, selection.left, selection.top + rows - 1, selection.left + cols - 1};
      if (target.bottom >= table.rows() || target.right >= table.columns())
        return refused(texts::withArgs(text::kPasteOutside, {std::to_string(rows), std::to_string(cols)}));
    } else if (selection.rows() != rows || selection.columns() != cols) {
      return refused(texts::withArgs(text::kPasteShape, {std::to_string(rows), std::to_string(cols),
                                                     std::to_string(selection.rows()),
                                                     std::to_string(selection.columns())}));
    }
    // The block is flattened row by row to match the order writeBlock expects.
    for (const auto& line : block) wanted.insert(wanted.end(), line.begin(), line.end());
  }
  return writeBlock(table, target, wanted);
}

std::string tableStepName(const MapTable& table, CellRect block, std::string_view what, char decimalSeparator) {
  (void)decimalSeparator;
  block = table.clip(block);
  const int c = table.characteristic();
  // For load characteristics, the 1-based curve range is added (rows 2..4 are shown as 3–5). The
  // axis range follows as whole numbers, with the rpm unit added for characteristics 0 to 5.
  std::string name = std::string(text::kTableStepPrefix) + std::string(what) + " — " + characteristicName(c);
  if (isLoadCharacteristic(c)) {
    name += text::kTableStepLoadCurves;
    name += std::to_string(block.top + 1);
    if (block.bottom != block.top) name += "–" + std::to_string(block.bottom + 1);
  }
  name += ", " + wholeNumber(table.axisValue(block.left));
  if (block.right != block.left) name += "–" + wholeNumber(table.axisValue(block.right));
  if (c <= 5) name += text::kStepRpm;
  return name;
}

std::string tableStepName(const MapTable& table, CellRect block, TableOperation operation, double argument,
                          char decimalSeparator) {
  std::string what;
  switch (operation) {
    case TableOperation::SetTo:
      what = std::string(text::kTableSetTo) + " " + formatDecimal(argument, decimalSeparator) +
             unitOf(table.characteristic());
      break;
    case TableOperation::Add:
      what = std::string(text::kTableAdd) + " " + formatDecimal(argument, decimalSeparator) +
             unitOf(table.characteristic());
      break;
    case TableOperation::Subtract:
      what = std::string(text::kTableSubtract) + " " + formatDecimal(argument, decimalSeparator) +
             unitOf(table.characteristic());
      break;
    case TableOperation::Percent:
      // Only the part of kTablePercent before its first comma is used. If the text has no comma,
      // find returns npos and the whole text is taken.
      what = std::string(text::kTablePercent.substr(0, text::kTablePercent.find(','))) + " " +
             formatDecimal(argument, decimalSeparator) + std::string(text::kTableStepPercent);
      break;
    case TableOperation::InterpolateRows: what = text::kTableInterpolateRows; break;
    case TableOperation::InterpolateColumns: what = text::kTableInterpolateColumns; break;
    case TableOperation::InterpolateBoth: what = text::kTableInterpolateBoth; break;
    case TableOperation::Smooth: what = text::kTableSmooth; break;
  }
  return tableStepName(table, block, what, decimalSeparator);
}

// Blanks and tabs are trimmed, one leading plus is dropped and a comma becomes a point, so " 1,5 "
// parses as 1.5. Text longer than 64 characters is refused.
bool parseDecimal(std::string_view text, double& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 64) return false;
  std::string digits(text);
  std::replace(digits.begin(), digits.end(), ',', '.');
  // Only a plain decimal: from_chars would also take "inf", "nan" and hexadecimal forms.
  if (digits.find_first_not_of("-.0123456789eE") != std::string::npos) return false;
  double parsed = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // The whole text must be consumed. "1,5,3" becomes "1.5.3", parsing stops after 1.5, and the
  // input is refused. "1e999" is out of range and is also refused.
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(parsed)) return false;
  // A parsed -0 is stored as 0.
  value = parsed == 0 ? 0.0 : parsed;
  return true;
}

}  // namespace zelt
