/*
 * Tests the UOZ table window opened from the map window. Its model shows one characteristic as
 * rows of load-curve slots against the editor's points, with one decimal per cell, and the chosen
 * cell stays in step with the editor's curve and point. Operations, typed values and pastes each
 * become one named step on the map history's undo stack. Clamped values and text that is not a
 * number are reported in MessageLabel. The MapTableKeys fixture sends real keys to whatever has
 * the focus, so it covers cell editors, navigation and block selection. A last test checks how
 * surfaceRows turns a single curve into a two-row ribbon.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QUndoStack>

#include "maps/UOZHistory.h"
#include "maps/UOZTableForm_f.h"
#include "maps/uoz_surface.h"
#include "maps/uoz_table_model.h"
#include "maps_gui_support.h"

namespace zelt::test {
namespace {

QString withSeparator(QString text) {
  // Expected strings use '#' for the decimal point, so they match under any locale: "13#5" becomes
  // "13,5" or "13.5".
  return text.replace(QLatin1Char('#'), QLatin1Char(systemDecimalSeparator()));
}

class MapTableWindow : public MapWindowTest {
 protected:
  MapTableWindow() {
    // Each value is 10 + (slot mod 16) + point × 0.5. For example slot 2, point 3 gives 10 + 2 +
    // 1.5 = 13.5, and slot 17 repeats slot 1.
    for (int s = 0; s < 68; ++s)
      for (int p = 0; p < kPointCount; ++p) curves().setValue(s, p, 10 + (s % 16) + p * 0.5);
    form->refreshCurves();
    form->UOZTableA->trigger();
    table = &form->tableForm();
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(table));
  }
  // Hides the table so it does not stay open into the next test.
  ~MapTableWindow() override { table->hide(); }

  QString shown(int row, int column) const {
    return table->model().data(table->model().index(row, column), Qt::DisplayRole).toString();
  }
  QUndoStack& stack() { return form->history().stack(); }
  double editorValue(int point) const { return form->UOZ->data()->at(point)->value; }
  // A value typed into a cell, as the cell's editor hands it over when it is finished.
  bool typeIntoCell(int row, int column, const QString& text) {
    // Calls the model directly, without an editor widget. It returns false when the text is
    // refused.
    return table->model().setData(table->model().index(row, column), text, Qt::EditRole);
  }

  TUOZTableForm* table = nullptr;
};

TEST_F(MapTableWindow, OpensOnTheEditorsCharacteristicWithOneDecimalPerCell) {
  EXPECT_EQ(table->windowTitle(), QStringLiteral("Таблица УОЗ"));
  // 16 rows, one for each load curve of the characteristic.
  EXPECT_EQ(table->model().rowCount(), 16);
  EXPECT_EQ(table->model().columnCount(), form->editor().pointCount());
  EXPECT_EQ(shown(2, 3), withSeparator(QStringLiteral("13#5")));  // slot 2, point 3
  // The column header shows the point's speed, here 1221 for point 8.
  EXPECT_EQ(table->model().headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("1221"));

  form->showCharacteristic(6);  // "Температура": one row over its own grid
  EXPECT_EQ(table->model().rowCount(), 1);
  EXPECT_EQ(table->model().columnCount(), 16);
  EXPECT_EQ(table->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("-30"));
  EXPECT_EQ(shown(0, 0), withSeparator(QStringLiteral("12#0")));
}

TEST_F(MapTableWindow, HiddenTopPointsStayHidden) {
  form->setHiddenTopPoints(4);
  // With four top points hidden, the table shows 23 columns.
  EXPECT_EQ(table->model().columnCount(), 23);
}

TEST_F(MapTableWindow, WithoutOpenGLTheSurfacesPlaceSaysWhyAndTheTableWorks) {
  // Every check below assumes the offscreen platform, where OpenGL is missing.
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_FALSE(table->Surface->available());
  EXPECT_EQ(table->Surface->reason(),
            QStringLiteral("Поверхность не показана: OpenGL недоступен (платформа без экрана). Таблица работает без неё."));
  // The block covers all 16 rows and every point; Smooth must still run without the surface.
  table->selectBlock({0, 0, 15, form->editor().pointCount() - 1});
  EXPECT_TRUE(table->runOperation(TableOperation::Smooth));
}

TEST_F(MapTableWindow, ChoosingACellChoosesTheCurveAndPointInTheEditorAndBack) {
  table->Table->setCurrentIndex(table->model().index(6, 9));
  // Row 6 is load curve 7, because the spin box counts from 1.
  EXPECT_EQ(form->RashNum->value(), 7);
  EXPECT_EQ(form->editor().selectedPoint(), 9);

  form->RashNum->setValue(3);
  form->showPoint(12);
  // Going back, load curve 3 is row 2 and point 12 is column 12.
  EXPECT_EQ(table->Table->currentIndex().row(), 2);
  EXPECT_EQ(table->Table->currentIndex().column(), 12);

  form->PointRightA->trigger();
  EXPECT_EQ(table->Table->currentIndex().column(), 13);
}

TEST_F(MapTableWindow, EveryOperationIsOneNamedStepAndUndoGivesTheValuesBack) {
  const CalibrationSet before = curves();
  form->RashNum->setValue(1);
  // The rectangle runs top, left, bottom, right: rows 0–3 and points 2–4, which is "расход 1–4" in
  // the step text.
  table->selectBlock({0, 2, 3, 4});
  // The argument is typed with a comma and must still be read as 1.5.
  table->ArgumentEdit->setText(QStringLiteral("1,5"));
  const int steps = stack().count();
  table->AddB->click();
  ASSERT_EQ(stack().count(), steps + 1);
  EXPECT_EQ(stack().text(stack().count() - 1),
            withSeparator(QStringLiteral("Таблица: Прибавить 1#5° — Бензин 1, расход 1–4, 698–814 об/мин")));
  EXPECT_EQ(curves().value(0, 2), before.value(0, 2) + 1.5);
  EXPECT_EQ(curves().value(3, 4), before.value(3, 4) + 1.5);
  // Row 4 lies outside the block and keeps its value.
  EXPECT_EQ(curves().value(4, 4), before.value(4, 4));
  // The editor shows load curve 1 with the new value, and so does the table.
  EXPECT_EQ(editorValue(2), before.value(0, 2) + 1.5);
  EXPECT_EQ(shown(0, 2), withSeparator(QString::number(before.value(0, 2) + 1.5, 'f', 1).replace('.', '#')));

  form->UndoA->trigger();
  // One undo restores every cell the step changed, and the editor and table follow.
  EXPECT_EQ(curves(), before);
  EXPECT_EQ(editorValue(2), before.value(0, 2));
  EXPECT_EQ(shown(0, 2), withSeparator(QString::number(before.value(0, 2), 'f', 1).replace('.', '#')));
}

TEST_F(MapTableWindow, TypedValueTakesACommaAndAnOutOfRangeValueIsClampedAndSaidSo) {
  EXPECT_TRUE(typeIntoCell(4, 5, QStringLiteral("12,5")));
  EXPECT_EQ(curves().value(4, 5), 12.5);
  EXPECT_TRUE(table->MessageLabel->text().isEmpty());

  EXPECT_TRUE(typeIntoCell(4, 6, QStringLiteral("75")));
  // 75 is clamped to the upper limit of 60, and the message counts one value above it.
  EXPECT_EQ(curves().value(4, 6), 60);
  EXPECT_EQ(table->MessageLabel->text(), QStringLiteral("Значения ограничены: 1 выше 60."));

  const int steps = stack().count();
  const double kept = curves().value(4, 7);
  EXPECT_FALSE(typeIntoCell(4, 7, QStringLiteral("abc")));
  EXPECT_EQ(curves().value(4, 7), kept);
  // A refused value adds no step to the history.
  EXPECT_EQ(stack().count(), steps);
  EXPECT_EQ(table->MessageLabel->text(), QStringLiteral("«abc» — не число."));
}

TEST_F(MapTableWindow, PastedSpreadsheetTextIsOneStepAndBadTextChangesNothing) {
  // A one-cell selection takes the whole pasted block from its top-left corner.
  table->selectBlock({1, 1, 1, 1});
  const int steps = stack().count();
  // Tabs separate columns and CR LF separates rows; the comma is read as the decimal point.
  EXPECT_TRUE(table->pasteText(QStringLiteral("20\t21,5\r\n22\t23\r\n")));
  EXPECT_EQ(stack().count(), steps + 1);
  EXPECT_EQ(curves().value(1, 1), 20);
  EXPECT_EQ(curves().value(1, 2), 21.5);
  EXPECT_EQ(curves().value(2, 1), 22);
  EXPECT_EQ(curves().value(2, 2), 23);

  const CalibrationSet before = curves();
  table->selectBlock({0, 0, 1, 1});
  // A 1×3 block does not fit a 2×2 selection, so it is refused.
  EXPECT_FALSE(table->pasteText(QStringLiteral("1\t2\t3\n")));
  EXPECT_EQ(table->MessageLabel->text(),
            QStringLiteral("Вставляемый блок 1×3 не совпадает с выделением 2×2 (строки×столбцы)."));
  EXPECT_FALSE(table->pasteText(QStringLiteral("1\tx\n")));
  EXPECT_EQ(table->MessageLabel->text(), QStringLiteral("Строка 1, столбец 2: «x» — не число."));
  // Neither refused paste changed a value or added a step.
  EXPECT_EQ(curves(), before);
  EXPECT_EQ(stack().count(), steps + 1);
}

TEST_F(MapTableWindow, CopyAndPasteKeysGoThroughTheClipboard) {
  table->selectBlock({0, 0, 1, 1});
  table->Table->setFocus();
  QTest::keyClick(table->Table, Qt::Key_C, Qt::ControlModifier);
  // Cells (0,0) to (1,1) hold 10, 10.5, 11 and 11.5 from the fixture's formula.
  EXPECT_EQ(QApplication::clipboard()->text(), withSeparator(QStringLiteral("10\t10#5\n11\t11#5\n")));
  table->selectBlock({5, 5, 5, 5});
  // The 1×1 selection at (5,5) receives the 2×2 block from the clipboard.
  QTest::keyClick(table->Table, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(curves().value(5, 5), 10);
  EXPECT_EQ(curves().value(6, 6), 11.5);
}

TEST_F(MapTableWindow, TheEnginesCellIsOutlinedLive) {
  TelemetryRecord r;
  r.engineSpeed = 2500;
  r.modeByte = 3;
  r.flagByte = 0;
  r.loadPoint = 5.4f;
  form->showLiveMarker(r);
  // At 2500 rpm the outlined cell is row 4, column 12, whose header is 2441 rpm.
  EXPECT_EQ(table->model().liveCell(), (std::optional<std::pair<int, int>>{{4, 12}}));  // 2441 rpm
  r.modeByte = 0;  // stopped: no cell
  form->showLiveMarker(r);
  EXPECT_FALSE(table->model().liveCell().has_value());
}

TEST_F(MapTableWindow, CellsShowTheShareOfAnalysedTime) {
  auto grid = std::make_shared<CellGrid>();
  grid->at(CellIndex{0, 2, 3}).seconds = 30;
  grid->at(CellIndex{0, 1, 0}).seconds = 10;
  grid->stopped.seconds = 60;
  // The expected shares fit a total of 100 seconds with the stopped time included: 30 seconds is
  // 30%, 10 seconds is 10%.
  table->setVisits(grid);
  table->CellContentBox->setCurrentIndex(2);
  // Content choice 2 shows the value and the share on two lines; choice 1 shows only the share.
  EXPECT_EQ(shown(1, 3), withSeparator(QStringLiteral("12#5\n30#0%")));
  table->CellContentBox->setCurrentIndex(1);
  EXPECT_EQ(shown(0, 0), withSeparator(QStringLiteral("10#0%")));
}

// The table driven from the keyboard, as a person at it would: keys go to the widget that has
// the focus (the table, or the cell's editor once typing has opened one).
class MapTableKeys : public MapTableWindow {
 protected:
  MapTableKeys() {
    table->activateWindow();
    // Keys only reach an active window, so the table is activated and given the focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(table));
    table->Table->setFocus();
  }
  QWidget* focused() const {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr ? w : table->Table;
  }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key goes to the focused widget, which may be the table or an open cell editor.
    QTest::keyClick(focused(), k, modifiers);
    // The cell's editor hands a value over from the event loop when Enter ends it.
    QCoreApplication::processEvents();
  }
  void type(const QString& text) {
    // Each character is sent through toLatin1, so only Latin-1 text can be typed this way.
    for (const QChar c : text) QTest::keyClick(focused(), c.toLatin1());
  }
  void choose(int row, int column) { table->Table->setCurrentIndex(table->model().index(row, column)); }
  std::pair<int, int> current() const {
    return {table->Table->currentIndex().row(), table->Table->currentIndex().column()};
  }
  // The load curve (1-based) and point the map window's editor shows.
  std::pair<int, int> editorCell() const { return {form->RashNum->value(), form->editor().selectedPoint()}; }
  // A cell's editor has the keys.
  bool editing() const {
    QWidget* w = QApplication::focusWidget();
    // Only a line edit inside the table counts as editing; a line edit elsewhere does not.
    return qobject_cast<QLineEdit*>(w) != nullptr && table->Table->isAncestorOf(w);
  }
};

TEST_F(MapTableKeys, ATypedValueWithACommaOrAPointIsOneNamedStepEndedByEnter) {
  struct Case {
    const char* typed;
    double stored;
  };
  for (const Case& c : {Case{"12,5", 12.5}, Case{"7", 7}, Case{"13.5", 13.5}}) {
    SCOPED_TRACE(c.typed);
    choose(4, 5);
    const int steps = stack().count();
    type(QString::fromLatin1(c.typed));
    EXPECT_TRUE(editing());
    key(Qt::Key_Return);
    EXPECT_FALSE(editing());
    EXPECT_EQ(curves().value(4, 5), c.stored);
    ASSERT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(
        stack().text(stack().count() - 1),
        withSeparator(QStringLiteral("Таблица: Ввод %1 — Бензин 1, расход 5, %2 об/мин")
                          .arg(QString::fromLatin1(c.typed).replace(',', '#').replace('.', '#'),
                               table->model().headerData(5, Qt::Horizontal, Qt::DisplayRole).toString())));
    // The cell stays chosen, and the editor shows load curve 5 with the new value at point 5.
    EXPECT_EQ(current(), (std::pair{4, 5}));
    // Row 4 is load curve 5 in the editor, and the point is the column.
    EXPECT_EQ(editorCell(), (std::pair{5, 5}));
    EXPECT_EQ(editorValue(5), c.stored);
    EXPECT_EQ(shown(4, 5), withSeparator(QString::number(c.stored, 'f', 1).replace('.', '#')));
  }
  // Ctrl+Z at the table undoes the last value typed.
  key(Qt::Key_Z, Qt::ControlModifier);
  // After the loop the cell holds 13.5. Undo takes back only the last value and returns to the 7
  // typed before it.
  EXPECT_EQ(curves().value(4, 5), 7);
  EXPECT_EQ(shown(4, 5), withSeparator(QStringLiteral("7#0")));
}

TEST_F(MapTableKeys, EscapeDropsATypedValueAndAWordIsRefusedWithTheCellKept) {
  choose(2, 2);
  const double kept = curves().value(2, 2);
  const int steps = stack().count();
  type(QStringLiteral("30"));
  // Escape closes the editor and throws away the "30" typed.
  key(Qt::Key_Escape);
  EXPECT_FALSE(editing());
  EXPECT_EQ(curves().value(2, 2), kept);
  type(QStringLiteral("x1"));
  key(Qt::Key_Return);
  EXPECT_EQ(curves().value(2, 2), kept);
  EXPECT_EQ(stack().count(), steps);
  // Text that is not a number is refused with a message, and no step is added.
  EXPECT_EQ(table->MessageLabel->text(), QStringLiteral("«x1» — не число."));
}

TEST_F(MapTableKeys, ArrowsTabHomeAndEndMoveTheCellAndTheEditorFollows) {
  const int last = table->model().columnCount() - 1;
  choose(3, 4);
  const int steps = stack().count();
  struct Move {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::pair<int, int> to;
  };
  // Tab and Backtab move along the row like Right and Left, while Home and End jump to its first
  // and last column.
  const Move moves[] = {
      {Qt::Key_Right, Qt::NoModifier, {3, 5}},  {Qt::Key_Down, Qt::NoModifier, {4, 5}},
      {Qt::Key_Left, Qt::NoModifier, {4, 4}},   {Qt::Key_Up, Qt::NoModifier, {3, 4}},
      {Qt::Key_Tab, Qt::NoModifier, {3, 5}},    {Qt::Key_Backtab, Qt::ShiftModifier, {3, 4}},
      {Qt::Key_End, Qt::NoModifier, {3, last}}, {Qt::Key_Home, Qt::NoModifier, {3, 0}},
      {Qt::Key_Up, Qt::NoModifier, {2, 0}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(QKeySequence(m.key | m.modifiers).toString().toStdString());
    key(m.key, m.modifiers);
    EXPECT_EQ(current(), m.to);
    // After every move the editor shows the row's load curve, counted from 1, and the same point.
    EXPECT_EQ(editorCell(), (std::pair{m.to.first + 1, m.to.second}));
  }
  // Moving changes no value and makes no step of the history.
  EXPECT_EQ(stack().count(), steps);
}

TEST_F(MapTableKeys, LeavingATypedCellByArrowOrTabKeepsTheValueAndGoesOn) {
  struct Leave {
    Qt::Key key;
    std::pair<int, int> to;
  };
  for (const Leave& l :
       {Leave{Qt::Key_Down, {7, 6}}, Leave{Qt::Key_Up, {5, 6}}, Leave{Qt::Key_Tab, {6, 7}}}) {
    SCOPED_TRACE(QKeySequence(l.key).toString().toStdString());
    choose(6, 6);
    const int steps = stack().count();
    type(QStringLiteral("21,5"));
    // Leaving by arrow or Tab commits the typed value as one step before moving.
    key(l.key);
    EXPECT_EQ(curves().value(6, 6), 21.5);
    EXPECT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(current(), l.to);
    EXPECT_EQ(editorCell(), (std::pair{l.to.first + 1, l.to.second}));
    if (editing()) key(Qt::Key_Escape);  // Tab opens the next cell for typing
    // Sets the cell directly, outside the history, before the next case.
    curves().setValue(6, 6, 16);
  }
}

TEST_F(MapTableKeys, ShiftAndTheArrowsSelectABlockThatTheOperationsTake) {
  choose(2, 3);
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Down, Qt::ShiftModifier);
  // Two Shift+Right presses and one Shift+Down from (2,3) span rows 2–3 and points 3–5.
  EXPECT_EQ(table->selection(), (CellRect{2, 3, 3, 5}));
  EXPECT_EQ(current(), (std::pair{3, 5}));
  EXPECT_EQ(editorCell(), (std::pair{4, 5}));
  key(Qt::Key_Left, Qt::ShiftModifier);
  // Shift+Left shrinks the block to points 3–4.
  EXPECT_EQ(table->selection(), (CellRect{2, 3, 3, 4}));

  const CalibrationSet before = curves();
  table->ArgumentEdit->setText(QStringLiteral("2"));
  table->AddB->click();
  EXPECT_EQ(curves().value(2, 3), before.value(2, 3) + 2);
  EXPECT_EQ(curves().value(3, 4), before.value(3, 4) + 2);
  // Point 5 lies outside the shrunk block and is not changed.
  EXPECT_EQ(curves().value(3, 5), before.value(3, 5));
  EXPECT_EQ(curves().value(4, 4), before.value(4, 4));
  // The block stays selected after the step, and a plain arrow ends it.
  EXPECT_EQ(table->selection(), (CellRect{2, 3, 3, 4}));
  key(Qt::Key_Right);
  // The current cell was (3,4), so a plain Right moves it to (3,5) and the block collapses to that
  // single cell.
  EXPECT_EQ(table->selection(), (CellRect{3, 5, 3, 5}));
}

TEST(MapSurfaceRows, SingleCurveBecomesARibbonOfTwoRows) {
  CalibrationSet set;
  set.setValue(64, 2, 7.5);
  const MapTable start(set, 4, 0);
  std::unique_ptr<QSurfaceDataArray> rows(surfaceRows(start));
  // A single curve gets a second row, so the surface has some width to draw.
  ASSERT_EQ(rows->size(), 2);
  EXPECT_EQ(rows->at(0)->size(), 18);
  EXPECT_EQ(rows->at(1)->at(2).y(), 7.5F);
  // The x of point 2 comes from the grid, not from the point's index.
  EXPECT_EQ(rows->at(0)->at(2).x(), 526.0F);
  // A QSurfaceDataArray holds raw pointers to its rows, so each row is deleted by hand.
  for (auto* row : *rows) delete row;
}

}  // namespace
}  // namespace zelt::test
