/*
 * Checks how a MapTable presents one characteristic of a CalibrationSet as rows of load curves
 * over grid columns. It also checks how edits made through the table (typed cells, arithmetic,
 * interpolation, smoothing and pastes) are clamped to the characteristic's profile and counted in
 * a ClampReport. Each edit returns a TableEdit whose ok, error, changedCells and clamps are
 * checked here, and a refused edit must leave the set unchanged. Clipboard text passes through
 * parseTableText into a ValueBlock before pasteTableBlock. Grid CSV passes through readGridCsv
 * into a GridCsv before applyGridCsv writes it, so problems are found before anything is stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "maps/grid_csv_reader.h"
#include "maps/grid_csv_writer.h"
#include "maps/map_table.h"
#include "maps/table_clipboard.h"

namespace zelt {
namespace {

// Every cell of a characteristic's load curves at `value`.
void fill(CalibrationSet& set, int characteristic, double value) {
  // Characteristics below 4 hold sixteen load curves and the rest a single curve. Every curve gets
  // points 0..26 whatever its grid length, so points a table hides are filled too.
  const int rows = characteristic < 4 ? 16 : 1;
  for (int n = 1; n <= rows; ++n)
    for (int k = 0; k < 27; ++k) set.setValue(CalibrationSet::slotOf(characteristic, n), k, value);
}

TEST(MapTable, LoadCharacteristicIsSixteenCurvesOverTheShownPoints) {
  CalibrationSet set;
  // Curve 3 is table row 2, and stored point 4 is column 4, where the axis reads 814 rpm.
  set.setValue(CalibrationSet::slotOf(1, 3), 4, 17.5);  // "Газ 1", load curve 3, 814 rpm
  // The expectations here and below imply that the last constructor argument hides that many top
  // points of a load grid: 27 − 5 = 22 columns, the last at 5580 rpm.
  const MapTable table(set, 1, 5);
  EXPECT_EQ(table.rows(), 16);
  EXPECT_EQ(table.columns(), 22);  // up to 5580 rpm
  EXPECT_EQ(table.value(2, 4), 17.5);
  EXPECT_EQ(table.axisValue(4), 814);
  // Row 15 is curve 16 of characteristic 1 and is expected at slot 31; slot 16 is its first curve,
  // as a later test shows.
  EXPECT_EQ(table.slotOfRow(15), 31);
  // CellRect reads {first row, first column, last row, last column} with both ends inclusive, so
  // the whole 16×22 table ends at 15, 21.
  EXPECT_EQ(table.whole(), (CellRect{0, 0, 15, 21}));
}

TEST(MapTable, SingleCurvesAreOneRowOverTheirOwnGrid) {
  CalibrationSet set;
  const struct {
    int characteristic;
    int columns;
    int slot;
    double firstX;
  } cases[] = {{4, 18, 64, 476}, {5, 18, 65, 476}, {6, 16, 66, -30}, {7, 16, 67, 5000}};
  for (const auto& c : cases) {
    const MapTable table(set, c.characteristic, 3);
    EXPECT_EQ(table.rows(), 1) << c.characteristic;
    EXPECT_EQ(table.columns(), c.columns) << c.characteristic;
    EXPECT_EQ(table.slotOfRow(0), c.slot) << c.characteristic;
    EXPECT_EQ(table.axisValue(0), c.firstX) << c.characteristic;
  }
}

TEST(MapTable, ValueRangeSpansTheShownCellsOnly) {
  CalibrationSet set;
  fill(set, 0, 10);
  set.setValue(5, 3, 4);
  set.setValue(9, 20, 31.5);
  set.setValue(9, 26, 59);  // a hidden top point
  // With one point hidden, the table shows columns 0..25, so the 59 at point 26 stays out of the
  // range and the maximum is 31.5.
  const MapTable table(set, 0, 1);
  EXPECT_EQ(table.valueRange(), (std::pair<double, double>{4, 31.5}));
}

// A ClampReport aggregate reads {belowMin, aboveMax, offStep, notNumber}. The load profile is
// 0..60 with step 0.5, so 12.3 and 12.2 each lie 0.2 from a step and go to 12.5 and 12. A value
// below the minimum counts only as belowMin even when it is also off the step, as −0.1 shows.
TEST(ClampToProfile, BringsValuesIntoTheLimitsAndOntoTheStepAndCountsEachKind) {
  const auto load = characteristicProfile(0, 0);
  const auto temperature = characteristicProfile(6, 0);
  const auto dwell = characteristicProfile(7, 0);
  const struct {
    const CharacteristicProfile* profile;
    double in;
    double out;
    ClampReport report;
  } cases[] = {
      {&load, 75, 60, {0, 1, 0, 0}},
      {&load, -3, 0, {1, 0, 0, 0}},
      {&load, -0.1, 0, {1, 0, 0, 0}},
      {&load, 12.3, 12.5, {0, 0, 1, 0}},
      {&load, 12.2, 12, {0, 0, 1, 0}},
      {&load, 20 * 1.1, 22, {0, 0, 0, 0}},  // 22.000000000000004 is no clamp
      {&load, 0.1 * 3 * 10, 3, {0, 0, 0, 0}},
      {&load, 60, 60, {0, 0, 0, 0}},
      {&load, std::numeric_limits<double>::quiet_NaN(), 0, {0, 0, 0, 1}},
      {&temperature, -35, -30, {1, 0, 0, 0}},
      {&temperature, -10.3, -10.5, {0, 0, 1, 0}},
      {&dwell, 0.5, 1, {1, 0, 0, 0}},
  };
  // Products such as 0.1 × 3 × 10 miss 3 only by rounding error and must not count as offStep. NaN
  // becomes the profile minimum: 0 for load and 1 for dwell.
  for (const auto& c : cases) {
    ClampReport report;
    EXPECT_EQ(clampToProfile(*c.profile, c.in, report), c.out) << c.in;
    EXPECT_EQ(report.belowMin, c.report.belowMin) << c.in;
    EXPECT_EQ(report.aboveMax, c.report.aboveMax) << c.in;
    EXPECT_EQ(report.offStep, c.report.offStep) << c.in;
    EXPECT_EQ(report.notNumber, c.report.notNumber) << c.in;
  }
}

TEST(ClampToProfile, ReportNamesEveryKindWithTheLimitsAndTheStep) {
  const auto load = characteristicProfile(0, 0);
  // An empty report gives no text at all. The third argument is the decimal separator, which
  // writes the step as 0,5.
  EXPECT_EQ(clampReportText({}, load, ','), "");
  EXPECT_EQ(clampReportText({3, 2, 4, 0}, load, ','),
            "Значения ограничены: 3 ниже 0, 2 выше 60, 4 округлено до шага 0,5.");
  // Non-numbers are reported as replaced by the profile minimum, here 1 for dwell.
  EXPECT_EQ(clampReportText({0, 0, 0, 1}, characteristicProfile(7, 0), '.'),
            "Значения ограничены: 1 не числа заменены на 1.");
}

// Percent 103 turns 20 into 20.6, which the 0.5 step moves to 20.5, so all six cells count as
// offStep.
TEST(TableOperations, ArithmeticChangesTheBlockOnlyAndClampsWhatLeavesTheLimits) {
  const struct {
    TableOperation operation;
    double argument;
    double inside;
    ClampReport report;
  } cases[] = {
      {TableOperation::SetTo, 33.5, 33.5, {}},
      {TableOperation::Add, 1.5, 21.5, {}},
      {TableOperation::Add, 45, 60, {0, 6, 0, 0}},
      {TableOperation::Subtract, 2, 18, {}},
      {TableOperation::Subtract, 25, 0, {6, 0, 0, 0}},
      {TableOperation::Percent, 110, 22, {}},
      {TableOperation::Percent, 103, 20.5, {0, 0, 6, 0}},  // 20.6 to the step
  };
  for (const auto& c : cases) {
    CalibrationSet set;
    fill(set, 2, 20);
    MapTable table(set, 2, 0);
    // {3, 5, 4, 7} is rows 3..4 by columns 5..7, six cells. Add 45 gives 65 and Subtract 25 gives
    // −5, so all six are clamped to 60 or 0.
    const TableEdit edit = applyTableOperation(table, {3, 5, 4, 7}, c.operation, c.argument);
    EXPECT_TRUE(edit.ok) << edit.error;
    EXPECT_EQ(edit.changedCells, c.inside == 20 ? 0 : 6);
    // Rows 2..5 and columns 4..8 frame the block by one cell on each side, proving that the cells
    // next to it keep 20.
    for (int r = 2; r <= 5; ++r)
      for (int k = 4; k <= 8; ++k)
        EXPECT_EQ(table.value(r, k), (r >= 3 && r <= 4 && k >= 5 && k <= 7) ? c.inside : 20.0)
            << static_cast<int>(c.operation) << " " << r << "," << k;
    EXPECT_EQ(edit.clamps.belowMin, c.report.belowMin);
    EXPECT_EQ(edit.clamps.aboveMax, c.report.aboveMax);
    EXPECT_EQ(edit.clamps.offStep, c.report.offStep);
  }
}

// Row interpolation weights each column by its rpm, not by its index; evenly spaced columns would
// give 12.5, 15 and 17.5 instead.
TEST(TableOperations, InterpolationAlongRowsFollowsEngineSpeed) {
  CalibrationSet set;
  MapTable table(set, 0, 0);
  table.setValue(0, 8, 10);   // 1221 rpm
  table.setValue(0, 12, 20);  // 2441 rpm
  // Row 1 has equal ends, so its interior rises from 0 to 10, showing that each row is
  // interpolated between its own end cells.
  table.setValue(1, 8, 10);
  table.setValue(1, 12, 10);
  const TableEdit edit = applyTableOperation(table, {0, 8, 1, 12}, TableOperation::InterpolateRows);
  ASSERT_TRUE(edit.ok);
  // 1395, 1628 and 1953 rpm lie 14 %, 33 % and 60 % of the way: 11.43, 13.34, 16.0.
  const double expected[] = {10, 11.5, 13.5, 16, 20};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(table.value(0, 8 + k), expected[k]) << k;
    EXPECT_EQ(table.value(1, 8 + k), 10) << k;
  }
  // 11.43 and 13.34 are moved to the step while 16.0 already lies on it, so two cells count as
  // offStep.
  EXPECT_EQ(edit.clamps.offStep, 2);
}

TEST(TableOperations, InterpolationAlongColumnsFollowsTheLoadCurves) {
  CalibrationSet set;
  MapTable table(set, 3, 0);
  table.setValue(2, 6, 10);
  table.setValue(6, 6, 20);
  // Five rows between 10 and 20 give quarter steps of 2.5, all already on the 0.5 step.
  ASSERT_TRUE(applyTableOperation(table, {2, 6, 6, 6}, TableOperation::InterpolateColumns).ok);
  const double expected[] = {10, 12.5, 15, 17.5, 20};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(table.value(2 + r, 6), expected[r]) << r;
}

TEST(TableOperations, InterpolationBetweenFourCornersIsBilinear) {
  CalibrationSet set;
  MapTable table(set, 0, 0);
  table.setValue(0, 0, 0);  // 610 rpm
  table.setValue(0, 2, 10);  // 698 rpm
  table.setValue(2, 0, 20);
  table.setValue(2, 2, 30);
  // This 55 is overwritten, so only the four corners feed the result.
  table.setValue(1, 1, 55);
  ASSERT_TRUE(applyTableOperation(table, {0, 0, 2, 2}, TableOperation::InterpolateBoth).ok);
  // 651 rpm is 41/88 of the way from 610 to 698.
  const double expected[3][3] = {{0, 4.5, 10}, {10, 14.5, 20}, {20, 24.5, 30}};
  // Column 1 lies 41/88 ≈ 0.466 of the way, giving 4.66, 14.66 and 24.66 down the rows, each moved
  // to the nearest step. The middle row takes 10 at column 0, halfway between 0 and 20.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(table.value(r, k), expected[r][k]) << r << "," << k;
}

// Each block is too narrow in the direction the operation needs: two columns for rows, two rows
// for columns, and 2×2 for both corners and smoothing, which leaves no interior cell to change.
TEST(TableOperations, InterpolationOfTooNarrowABlockIsRefusedAndChangesNothing) {
  const struct {
    TableOperation operation;
    CellRect block;
    const char* error;
  } cases[] = {
      {TableOperation::InterpolateRows, {0, 0, 15, 1}, "Для интерполяции по строкам выделите не меньше трёх столбцов."},
      {TableOperation::InterpolateColumns, {0, 0, 1, 26}, "Для интерполяции по столбцам выделите не меньше трёх строк."},
      {TableOperation::InterpolateBoth, {0, 0, 1, 1}, "Для интерполяции по углам выделите не меньше трёх строк или трёх столбцов."},
      {TableOperation::Smooth, {4, 4, 5, 5}, "Сглаживание меняет только ячейки внутри выделения: выделите не меньше трёх ячеек в строке или столбце."},
  };
  for (const auto& c : cases) {
    CalibrationSet set;
    set.setValue(0, 0, 3.3);
    MapTable table(set, 0, 0);
    // The copy lets an equality check of the whole set prove that nothing was written.
    const CalibrationSet before = set;
    const TableEdit edit = applyTableOperation(table, c.block, c.operation);
    EXPECT_FALSE(edit.ok);
    EXPECT_EQ(edit.error, c.error);
    EXPECT_EQ(set, before);
  }
}

// The smoothing weights are 4 for the centre, 2 for each side neighbour and 1 for each diagonal,
// summing to 16; the block's border cells are only read.
TEST(TableOperations, SmoothingKeepsTheBorderAndSpreadsASpike) {
  CalibrationSet set;
  fill(set, 0, 20);
  MapTable table(set, 0, 0);
  table.setValue(7, 10, 40);
  table.setValue(3, 3, 50);  // outside the block: neither changed nor read
  // Block rows 5..9 by columns 8..12 smooth only their 3×3 interior, so changedCells is 9 and the
  // spike sits at its centre.
  const TableEdit edit = applyTableOperation(table, {5, 8, 9, 12}, TableOperation::Smooth);
  ASSERT_TRUE(edit.ok);
  EXPECT_EQ(table.value(7, 10), 25);    // (4 × 40 + 12 × 20) / 16
  EXPECT_EQ(table.value(6, 10), 22.5);  // the spike beside it, weight 2
  EXPECT_EQ(table.value(6, 9), 21.5);   // diagonal, weight 1: 21.25 to the step
  // The first and last rows of the block are border and keep 20 in every column.
  for (int k = 8; k <= 12; ++k) {
    EXPECT_EQ(table.value(5, k), 20);
    EXPECT_EQ(table.value(9, k), 20);
  }
  EXPECT_EQ(table.value(3, 3), 50);
  EXPECT_EQ(edit.changedCells, 9);
}

TEST(TableOperations, SmoothingOfOneRowRunsAlongIt) {
  CalibrationSet set;
  MapTable table(set, 4, 0);  // "Пусковая"
  const double before[] = {10, 10, 30, 10, 10};
  for (int k = 0; k < 5; ++k) table.setValue(0, k, before[k]);
  ASSERT_TRUE(applyTableOperation(table, {0, 0, 0, 4}, TableOperation::Smooth).ok);
  // A single row has no neighbours above or below, so the weights become 1, 2, 1 along it. (10 + 2
  // × 10 + 30) / 4 = 15 and (10 + 2 × 30 + 10) / 4 = 20, and both ends are kept.
  const double after[] = {10, 15, 20, 15, 10};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(table.value(0, k), after[k]) << k;
}

TEST(TableOperations, WholeTableLeavesHiddenTopPointsAlone) {
  CalibrationSet set;
  fill(set, 0, 20);
  // Hiding two points leaves columns 0..24, so whole() adds 5 only up to point 24 of the last
  // curve, slot 15, while points 25 and 26 keep 20.
  MapTable table(set, 0, 2);
  ASSERT_TRUE(applyTableOperation(table, table.whole(), TableOperation::Add, 5).ok);
  EXPECT_EQ(set.value(15, 24), 25);
  EXPECT_EQ(set.value(15, 25), 20);
  EXPECT_EQ(set.value(15, 26), 20);
  EXPECT_EQ(set.value(16, 0), 0);  // "Газ 1" untouched
}

TEST(TableOperations, TypedValueIsClampedAndReported) {
  CalibrationSet set;
  MapTable table(set, 5, 0);  // "Холостой ход": 0..35
  // 41 is above the profile's 35, so the cell gets the maximum and the report counts one aboveMax.
  TableEdit edit = setTableCell(table, 0, 3, 41);
  EXPECT_EQ(table.value(0, 3), 35);
  EXPECT_EQ(edit.clamps.aboveMax, 1);
  edit = setTableCell(table, 0, 4, 12.5);
  EXPECT_FALSE(edit.clamps.any());
  EXPECT_EQ(edit.changedCells, 1);
  // The single curve has only row 0, so row 1 is refused rather than clamped.
  EXPECT_FALSE(setTableCell(table, 1, 0, 3).ok);  // no second row
}

// Names give 1-based curve numbers and the axis values of the first and last column, joined by an
// en dash. A single cell shows one of each, a single-curve characteristic omits the curve, and
// Smooth shows no argument.
TEST(TableOperations, StepNamesTellWhatWhereAndHowMuch) {
  CalibrationSet set;
  const MapTable load(set, 0, 0);
  // Rows 2..4 are curves 3–5 and columns 8..12 run from 1221 to 2441 rpm; the ',' separator writes
  // 1.5 as 1,5.
  EXPECT_EQ(tableStepName(load, {2, 8, 4, 12}, TableOperation::Add, 1.5, ','),
            "Таблица: Прибавить 1,5° — Бензин 1, расход 3–5, 1221–2441 об/мин");
  EXPECT_EQ(tableStepName(load, {0, 0, 0, 0}, TableOperation::Percent, 95, ','),
            "Таблица: Умножить 95 % — Бензин 1, расход 1, 610 об/мин");
  const MapTable dwell(set, 7, 0);
  // Dwell columns 1..3 read 6000–8000 and its whole 16-point grid 5000–20000, with no unit on the
  // axis.
  EXPECT_EQ(tableStepName(dwell, {0, 1, 0, 3}, TableOperation::SetTo, 4.5, '.'),
            "Таблица: Установить 4.5 мс — Накопление, 6000–8000");
  EXPECT_EQ(tableStepName(dwell, {0, 0, 0, 15}, TableOperation::Smooth, 0, '.'),
            "Таблица: Сгладить — Накопление, 5000–20000");
}

TEST(TableClipboard, CopiesTheBlockAsTabSeparatedLines) {
  CalibrationSet set;
  MapTable table(set, 0, 0);
  table.setValue(1, 2, 20.5);
  table.setValue(1, 3, 12);
  table.setValue(2, 2, 0);
  table.setValue(2, 3, 7.25);
  // Cells are joined by tabs and every row, the last included, ends in a newline. Values carry no
  // trailing zeros and use the given separator, so 20.5 becomes 20,5 and 12 stays 12.
  EXPECT_EQ(copyTableBlock(table, {1, 2, 2, 3}, ','), "20,5\t12\n0\t7,25\n");
}

TEST(TableClipboard, ParsesSpreadsheetTextWithCommasOrPoints) {
  ValueBlock block;
  std::string error;
  // Both separators may mix in one text, and CR LF and spaces around a number are accepted. Blank
  // lines at the end are dropped rather than read as an empty row.
  ASSERT_TRUE(parseTableText("10\t12,5\r\n11.5\t -3 \r\n\r\n", block, error)) << error;
  EXPECT_EQ(block, (ValueBlock{{10, 12.5}, {11.5, -3}}));
  // One number without a newline is a 1×1 block, and the block's earlier contents are replaced.
  ASSERT_TRUE(parseTableText("42", block, error));
  EXPECT_EQ(block, (ValueBlock{{42}}));
}

// Errors give the 1-based line and column and quote the cell as typed. An empty cell between two
// tabs, the overflowing 1e999, nan, hexadecimal and a second comma are all refused.
TEST(TableClipboard, RefusesTextThatIsNotAllNumbers) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "Буфер обмена пуст."},
      {"\n\n", "Буфер обмена пуст."},
      {"10\t11\nabc\t12\n", "Строка 2, столбец 1: «abc» — не число."},
      {"10\t\t12", "Строка 1, столбец 2: «» — не число."},
      {"1e999", "Строка 1, столбец 1: «1e999» — не число."},
      {"nan", "Строка 1, столбец 1: «nan» — не число."},
      {"0x10", "Строка 1, столбец 1: «0x10» — не число."},
      {"12,5,1", "Строка 1, столбец 1: «12,5,1» — не число."},
      {"1\t2\n3\n", "Строки вставляемого текста разной длины."},
  };
  for (const auto& c : cases) {
    ValueBlock block;
    std::string error;
    EXPECT_FALSE(parseTableText(c.text, block, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // On any refusal the output block stays empty.
    EXPECT_TRUE(block.empty());
  }
}

TEST(TablePaste, BlockGoesToTheCornerOfAOneCellSelectionAndIsClamped) {
  CalibrationSet set;
  MapTable table(set, 0, 0);
  // A one-cell selection is only an anchor: the 2×2 block covers rows 3..4 and columns 4..5 from
  // it, with 12.3 going to 12.5 and 70 to 60.
  const TableEdit edit = pasteTableBlock(table, {3, 4, 3, 4}, {{10, 12.3}, {70, 11}});
  ASSERT_TRUE(edit.ok);
  EXPECT_EQ(table.value(3, 4), 10);
  EXPECT_EQ(table.value(3, 5), 12.5);
  EXPECT_EQ(table.value(4, 4), 60);
  EXPECT_EQ(table.value(4, 5), 11);
  EXPECT_EQ(edit.clamps.aboveMax, 1);
  EXPECT_EQ(edit.clamps.offStep, 1);
  EXPECT_EQ(clampReportText(edit.clamps, table.profile(), ','),
            "Значения ограничены: 1 выше 60, 1 округлено до шага 0,5.");
}

TEST(TablePaste, OneValueFillsTheSelection) {
  CalibrationSet set;
  MapTable table(set, 0, 0);
  // A 1×1 block is repeated over the whole 2×3 selection, while row 2 below it stays 0.
  ASSERT_TRUE(pasteTableBlock(table, {0, 0, 1, 2}, {{7.5}}).ok);
  for (int r = 0; r <= 1; ++r)
    for (int k = 0; k <= 2; ++k) EXPECT_EQ(table.value(r, k), 7.5);
  EXPECT_EQ(table.value(2, 0), 0);
}

// A larger selection must match the block exactly, while from a single cell the block must fit. 25
// + 3 columns pass the grid's 27, and 14 + 3 rows pass its 16 curves.
TEST(TablePaste, BlockOfAnotherShapeIsRefusedAndChangesNothing) {
  const struct {
    CellRect selection;
    ValueBlock block;
    const char* error;
  } cases[] = {
      {{0, 0, 1, 1}, {{1, 2, 3}}, "Вставляемый блок 1×3 не совпадает с выделением 2×2 (строки×столбцы)."},
      {{15, 25, 15, 25}, {{1, 2, 3}}, "Вставляемый блок 1×3 не помещается в таблицу от выбранной ячейки."},
      {{14, 0, 14, 0}, {{1}, {2}, {3}}, "Вставляемый блок 3×1 не помещается в таблицу от выбранной ячейки."},
      {{0, 0, 0, 0}, {}, "Буфер обмена пуст."},
      {{0, 0, 0, 0}, {{1, 2}, {3}}, "Строки вставляемого текста разной длины."},
  };
  for (const auto& c : cases) {
    CalibrationSet set;
    MapTable table(set, 0, 0);
    const TableEdit edit = pasteTableBlock(table, c.selection, c.block);
    EXPECT_FALSE(edit.ok);
    EXPECT_EQ(edit.error, c.error);
    // Each refusal leaves the set equal to a default one.
    EXPECT_EQ(set, CalibrationSet{});
  }
}

// Surrounding spaces, a plus sign and either separator are accepted; units, inf, more than one
// separator and a doubled sign are not.
TEST(ParseDecimal, TakesCommaOrPointAndNothingElse) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"12,5", true, 12.5}, {" 12.5 ", true, 12.5}, {"+3", true, 3}, {"-0", true, 0},
               {"-10,5", true, -10.5}, {"", false, 0}, {"12.5°", false, 0}, {"inf", false, 0},
               {"1,2,3", false, 0}, {"--1", false, 0}};
  for (const auto& c : cases) {
    // 99 is a marker whose value is checked only when parsing succeeds.
    double v = 99;
    EXPECT_EQ(parseDecimal(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      if (c.value == 0) EXPECT_FALSE(std::signbit(v)) << c.text;  // no "-0" in a cell
    }
  }
}

// The CSV ignores hiding: the header lists all 27 rpm points after the label cell, each of the 16
// rows starts with its 1-based curve number, and values use a decimal point. Header plus rows
// makes 17 lines.
TEST(GridCsv, WritesTheWholeGridWithEveryLoadCurve) {
  CalibrationSet set;
  set.setValue(CalibrationSet::slotOf(2, 1), 0, 12.5);
  set.setValue(CalibrationSet::slotOf(2, 16), 26, 33);
  const std::string csv = writeGridCsv(set, 2);
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
            "load\\rpm,610,651,698,751,814,888,977,1085,1221,1395,1628,1953,2441,2604,2790,3005,3255,3551,3906,"
            "4340,4883,5580,6510,7813,9766,13021,19531\n");
  // Curve 1 starts with 12.5 at 610 rpm, and curve 16 ends the file with 33 at its last point.
  EXPECT_NE(csv.find("\n1,12.5,0,0,"), std::string::npos);
  EXPECT_EQ(csv.substr(csv.size() - 8), ",0,0,33\n");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 17);
}

TEST(GridCsv, SingleCurveIsItsOwnGridAndOneRow) {
  CalibrationSet set;
  set.setValue(66, 0, -7.5);
  // A single curve writes its own 16-point temperature axis and one row labelled 1.
  EXPECT_EQ(writeGridCsv(set, 6),
            "load\\rpm,-30,-20,-10,0,10,20,30,40,50,60,70,80,90,100,110,120\n"
            "1,-7.5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
}

TEST(GridCsv, ReadsBackWhatItWroteAndWhatSpreadsheetsSave) {
  CalibrationSet set;
  for (int n = 1; n <= 16; ++n)
    for (int k = 0; k < 27; ++k) set.setValue(CalibrationSet::slotOf(1, n), k, n + k * 0.5);
  const std::string csv = writeGridCsv(set, 1);
  GridCsv grid = readGridCsv(csv, 1);
  ASSERT_TRUE(grid.ok()) << grid.problems.front();
  CalibrationSet back;
  ASSERT_TRUE(applyGridCsv(grid, back));
  EXPECT_EQ(back, set);

  // A spreadsheet in a Russian locale: semicolons, decimal commas, CR LF, a byte order mark.
  std::string sheet = "\xEF\xBB\xBFload\\rpm;476;500;526;556;588;625;667;714;769;833;909;1000;1111;1250;1429;1667;2000;2500\r\n"
                      "1;12,5;13;13,5;14;14;14;14;14;14;14;14;14;14;14;14;14;14;14\r\n";
  grid = readGridCsv(sheet, 5);
  ASSERT_TRUE(grid.ok()) << grid.problems.front();
  ASSERT_TRUE(applyGridCsv(grid, back));
  // Characteristic 5 is stored at slot 65, so the sheet's only row lands there.
  EXPECT_EQ(back.value(65, 0), 12.5);
  EXPECT_EQ(back.value(65, 2), 13.5);
  EXPECT_EQ(back.value(65, 17), 14);

  // Commas between cells, a quoted decimal comma.
  grid = readGridCsv("x,476,500,526,556,588,625,667,714,769,833,909,1000,1111,1250,1429,1667,2000,2500\n"
                     "1,\"3,5\",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n",
                     4);
  ASSERT_TRUE(grid.ok()) << grid.problems.front();
  EXPECT_EQ(grid.rows[0][0], 3.5);
}

TEST(GridCsv, NamesEveryCellOutsideTheLimitsAndWritesNothing) {
  std::string csv = "load\\rpm,-30,-20,-10,0,10,20,30,40,50,60,70,80,90,100,110,120\n"
                    "1,-31,0,0,0,0,0,0,0,0,0,0,0,0,0,0,30.5\n";
  const GridCsv grid = readGridCsv(csv, 6);
  // Lines and columns count from 1 and include the label column, so point 0 is column 2. Each
  // problem names the grid point with its unit and the profile limits, and any bad cell makes
  // applyGridCsv write nothing.
  EXPECT_EQ(grid.problems, (std::vector<std::string>{
                               "-30 °C (line 2, column 2): -31 is outside -30..30",
                               "120 °C (line 2, column 17): 30.5 is outside -30..30",
                           }));
  CalibrationSet set;
  EXPECT_FALSE(applyGridCsv(grid, set));
  EXPECT_EQ(set, CalibrationSet{});
}

TEST(GridCsv, RefusesAGridOfAnotherShape) {
  CalibrationSet set;
  const std::string good = writeGridCsv(set, 0);
  // The written text ends in a newline, so splitting at each newline gives 17 lines with no empty
  // one at the end.
  const auto lines = [&] {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < good.size()) {
      const auto end = good.find('\n', at);
      out.push_back(good.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }();
  auto join = [](const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
  };
  auto withoutLast = lines;
  withoutLast.pop_back();
  auto swapped = lines;
  std::swap(swapped[3], swapped[4]);
  auto shortRow = lines;
  // Cutting at the last comma drops the final value, leaving 26.
  shortRow[5] = shortRow[5].substr(0, shortRow[5].rfind(','));
  auto badHeader = lines;
  badHeader[0].replace(badHeader[0].find(",698,"), 5, ",700,");
  auto word = lines;
  // The first ",0," follows the row label, so the first value of curve 2, at 610 rpm, becomes x.
  word[2].replace(word[2].find(",0,"), 3, ",x,");
  // Characteristic 4's 18-point grid, read as characteristic 0, fails on the header count.
  auto gridOfB = writeGridCsv(set, 4);
  const struct {
    std::string text;
    int characteristic;
    std::string problem;
  } cases[] = {
      {join(withoutLast), 0, "15 rows of values, expected 16 (load curves 1..16)"},
      {join(swapped), 0, "line 4: the row starts with \"4\", expected load curve 3"},
      {join(shortRow), 0, "line 6: 26 values, expected 27"},
      {join(badHeader), 0, "line 1, column 4: \"700\" is not grid point 698 rpm"},
      {join(word), 0, "load curve 2, 610 rpm (line 3, column 2): \"x\" is not a number"},
      {gridOfB, 0, "line 1: 18 grid points, expected 27 (610..19531 rpm)"},
      {"", 0, "the grid is empty"},
      {good, 9, "characteristic 9 is not 0..7"},
  };
  for (const auto& c : cases) {
    const GridCsv grid = readGridCsv(c.text, c.characteristic);
    ASSERT_FALSE(grid.ok()) << c.problem;
    // Only the first problem is compared, and applyGridCsv must refuse every such grid.
    EXPECT_EQ(grid.problems.front(), c.problem);
    CalibrationSet untouched;
    EXPECT_FALSE(applyGridCsv(grid, untouched));
  }
}

}  // namespace
}  // namespace zelt
