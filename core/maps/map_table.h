#pragma once

#include <string>
#include <utility>
#include <vector>

#include "maps/calibration_set.h"
#include "maps/characteristic_profile.h"

namespace zelt {

// A block of cells, corners included. Rows are load curves (row 0 = load curve 1), columns the
// points of the characteristic's grid.
struct CellRect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;

  [[nodiscard]] int rows() const { return bottom - top + 1; }
  [[nodiscard]] int columns() const { return right - left + 1; }
  [[nodiscard]] int cells() const { return rows() * columns(); }
  [[nodiscard]] bool contains(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  bool operator==(const CellRect&) const = default;
};

// One characteristic of the calibration set as a table: its sixteen load curves down and the
// shown points of its grid across (the hidden top points stay out), or one row for the single
// curves. Reads and writes go straight to the calibration set.
class MapTable {
 public:
  MapTable(CalibrationSet& set, int characteristic, int hiddenTopPoints);

  [[nodiscard]] int characteristic() const { return m_characteristic; }
  [[nodiscard]] const CharacteristicProfile& profile() const { return m_profile; }
  [[nodiscard]] int rows() const { return m_rows; }
  [[nodiscard]] int columns() const { return m_profile.pointCount; }
  [[nodiscard]] CellRect whole() const { return {0, 0, m_rows - 1, columns() - 1}; }
  // The block cut to the table, corners put in order.
  [[nodiscard]] CellRect clip(CellRect rect) const;

  [[nodiscard]] int slotOfRow(int row) const;
  [[nodiscard]] double value(int row, int column) const;
  void setValue(int row, int column, double value);
  // The grid's x of a column (engine speed, temperature or voltage).
  [[nodiscard]] double axisValue(int column) const;
  // The smallest and the largest shown value (the colour scale); 0, 0 for a table without cells.
  [[nodiscard]] std::pair<double, double> valueRange() const;

  [[nodiscard]] CalibrationSet& set() { return m_set; }

 private:
  CalibrationSet& m_set;
  int m_characteristic = 0;
  CharacteristicProfile m_profile;
  int m_rows = 1;
};

// What bringing values to the characteristic's limits and step changed.
struct ClampReport {
  int belowMin = 0;
  int aboveMax = 0;
  int offStep = 0;    // within the limits, moved to the nearest multiple of the step
  int notNumber = 0;  // not a finite number: the lower limit taken
  [[nodiscard]] bool any() const { return belowMin + aboveMax + offStep + notNumber > 0; }
};

// The value as the table stores it: within [y min, y max], then on the nearest multiple of the
// step. What was changed is counted in `report`.
[[nodiscard]] double clampToProfile(const CharacteristicProfile& profile, double value, ClampReport& report);

// "Значения ограничены: 3 ниже 0, 2 выше 60, 4 округлено до шага 0,5." — empty when nothing was.
[[nodiscard]] std::string clampReportText(const ClampReport& report, const CharacteristicProfile& profile,
                                          char decimalSeparator);

enum class TableOperation {
  SetTo,
  Add,
  Subtract,
  Percent,  // multiplies by argument / 100
  InterpolateRows,
  InterpolateColumns,
  InterpolateBoth,
  Smooth,
};

// The outcome of one edit: either refused with the reason (nothing changed), or done, with the
// number of cells whose value changed and what was clamped.
struct TableEdit {
  bool ok = true;
  std::string error;  // UTF-8, for the user
  int changedCells = 0;
  ClampReport clamps;
};

// An operation on a block (cut to the table). Every result is clamped.
//  - Interpolation runs linearly between the block's ends: along rows by the grid's x (the
//    controller interpolates in engine speed between points), along columns by the load curve;
//    "both" is bilinear between the four corners. The ends and corners keep their values.
//  - Smoothing takes every cell inside the block (not on its border) to the 1-2-1 weighted mean
//    of its 3×3 neighbourhood, all read before any is written; in a block one cell high or wide
//    it runs along that line only. The border keeps its values, so the block joins its
//    surroundings as before.
[[nodiscard]] TableEdit applyTableOperation(MapTable& table, CellRect block, TableOperation operation,
                                            double argument = 0);

// A typed value for one cell.
[[nodiscard]] TableEdit setTableCell(MapTable& table, int row, int column, double value);

// Values as rows of numbers, e.g. from pasted text.
using ValueBlock = std::vector<std::vector<double>>;

// Puts a block of values into the table at the selection: one value fills the whole selection;
// a block goes to a one-cell selection's corner if it fits the table, or into a selection of
// exactly its shape. Anything else is refused (nothing changed), saying why.
[[nodiscard]] TableEdit pasteTableBlock(MapTable& table, CellRect selection, const ValueBlock& block);

// The name of an operation as a step of the map's history (UTF-8), naming the block, e.g.
// "Таблица: Прибавить 1,5° — Бензин 1, расход 3–5, 1221–2441 об/мин".
[[nodiscard]] std::string tableStepName(const MapTable& table, CellRect block, TableOperation operation,
                                        double argument, char decimalSeparator);
[[nodiscard]] std::string tableStepName(const MapTable& table, CellRect block, std::string_view what,
                                        char decimalSeparator);

// A parsed decimal number: comma or point, blanks around it allowed, nothing else. False for
// anything that is not a finite number.
[[nodiscard]] bool parseDecimal(std::string_view text, double& value);

}  // namespace zelt
