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
  return text.replace(QLatin1Char('#'), QLatin1Char(systemDecimalSeparator()));
}

class MapTableWindow : public MapWindowTest {
 protected:
  MapTableWindow() {
    for (int s = 0; s < 68; ++s)
      for (int p = 0; p < kPointCount; ++p) curves().setValue(s, p, 10 + (s % 16) + p * 0.5);
    form->refreshCurves();
    form->UOZTableA->trigger();
    table = &form->tableForm();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(table));
  }
  ~MapTableWindow() override { table->hide(); }

  QString shown(int row, int column) const {
    return table->model().data(table->model().index(row, column), Qt::DisplayRole).toString();
  }
  QUndoStack& stack() { return form->history().stack(); }
  double editorValue(int point) const { return form->UOZ->data()->at(point)->value; }
  // A value typed into a cell, as the cell's editor hands it over when it is finished.
  bool typeIntoCell(int row, int column, const QString& text) {
    return table->model().setData(table->model().index(row, column), text, Qt::EditRole);
  }

  TUOZTableForm* table = nullptr;
};

TEST_F(MapTableWindow, OpensOnTheEditorsCharacteristicWithOneDecimalPerCell) {
  EXPECT_EQ(table->windowTitle(), QStringLiteral("Таблица УОЗ"));
  EXPECT_EQ(table->model().rowCount(), 16);
  EXPECT_EQ(table->model().columnCount(), form->editor().pointCount());
  EXPECT_EQ(shown(2, 3), withSeparator(QStringLiteral("13#5")));  // slot 2, point 3
  EXPECT_EQ(table->model().headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("1221"));

  form->showCharacteristic(6);  // "Температура": one row over its own grid
  EXPECT_EQ(table->model().rowCount(), 1);
  EXPECT_EQ(table->model().columnCount(), 16);
  EXPECT_EQ(table->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("-30"));
  EXPECT_EQ(shown(0, 0), withSeparator(QStringLiteral("12#0")));
}

TEST_F(MapTableWindow, HiddenTopPointsStayHidden) {
  form->setHiddenTopPoints(4);
  EXPECT_EQ(table->model().columnCount(), 23);
}

TEST_F(MapTableWindow, WithoutOpenGLTheSurfacesPlaceSaysWhyAndTheTableWorks) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_FALSE(table->Surface->available());
  EXPECT_EQ(table->Surface->reason(),
            QStringLiteral("Поверхность не показана: OpenGL недоступен (платформа без экрана). Таблица работает без неё."));
  table->selectBlock({0, 0, 15, form->editor().pointCount() - 1});
  EXPECT_TRUE(table->runOperation(TableOperation::Smooth));
}

TEST_F(MapTableWindow, ChoosingACellChoosesTheCurveAndPointInTheEditorAndBack) {
  table->Table->setCurrentIndex(table->model().index(6, 9));
  EXPECT_EQ(form->RashNum->value(), 7);
  EXPECT_EQ(form->editor().selectedPoint(), 9);

  form->RashNum->setValue(3);
  form->showPoint(12);
  EXPECT_EQ(table->Table->currentIndex().row(), 2);
  EXPECT_EQ(table->Table->currentIndex().column(), 12);

  form->PointRightA->trigger();
  EXPECT_EQ(table->Table->currentIndex().column(), 13);
}

TEST_F(MapTableWindow, EveryOperationIsOneNamedStepAndUndoGivesTheValuesBack) {
  const CalibrationSet before = curves();
  form->RashNum->setValue(1);
  table->selectBlock({0, 2, 3, 4});
  table->ArgumentEdit->setText(QStringLiteral("1,5"));
  const int steps = stack().count();
  table->AddB->click();
  ASSERT_EQ(stack().count(), steps + 1);
  EXPECT_EQ(stack().text(stack().count() - 1),
            withSeparator(QStringLiteral("Таблица: Прибавить 1#5° — Бензин 1, расход 1–4, 698–814 об/мин")));
  EXPECT_EQ(curves().value(0, 2), before.value(0, 2) + 1.5);
  EXPECT_EQ(curves().value(3, 4), before.value(3, 4) + 1.5);
  EXPECT_EQ(curves().value(4, 4), before.value(4, 4));
  // The editor shows load curve 1 with the new value, and so does the table.
  EXPECT_EQ(editorValue(2), before.value(0, 2) + 1.5);
  EXPECT_EQ(shown(0, 2), withSeparator(QString::number(before.value(0, 2) + 1.5, 'f', 1).replace('.', '#')));

  form->UndoA->trigger();
  EXPECT_EQ(curves(), before);
  EXPECT_EQ(editorValue(2), before.value(0, 2));
  EXPECT_EQ(shown(0, 2), withSeparator(QString::number(before.value(0, 2), 'f', 1).replace('.', '#')));
}

TEST_F(MapTableWindow, TypedValueTakesACommaAndAnOutOfRangeValueIsClampedAndSaidSo) {
  EXPECT_TRUE(typeIntoCell(4, 5, QStringLiteral("12,5")));
  EXPECT_EQ(curves().value(4, 5), 12.5);
  EXPECT_TRUE(table->MessageLabel->text().isEmpty());

  EXPECT_TRUE(typeIntoCell(4, 6, QStringLiteral("75")));
  EXPECT_EQ(curves().value(4, 6), 60);
  EXPECT_EQ(table->MessageLabel->text(), QStringLiteral("Значения ограничены: 1 выше 60."));

  const int steps = stack().count();
  const double kept = curves().value(4, 7);
  EXPECT_FALSE(typeIntoCell(4, 7, QStringLiteral("abc")));
  EXPECT_EQ(curves().value(4, 7), kept);
  EXPECT_EQ(stack().count(), steps);
  EXPECT_EQ(table->MessageLabel->text(), QStringLiteral("«abc» — не число."));
}

TEST_F(MapTableWindow, PastedSpreadsheetTextIsOneStepAndBadTextChangesNothing) {
  table->selectBlock({1, 1, 1, 1});
  const int steps = stack().count();
  EXPECT_TRUE(table->pasteText(QStringLiteral("20\t21,5\r\n22\t23\r\n")));
  EXPECT_EQ(stack().count(), steps + 1);
  EXPECT_EQ(curves().value(1, 1), 20);
  EXPECT_EQ(curves().value(1, 2), 21.5);
  EXPECT_EQ(curves().value(2, 1), 22);
  EXPECT_EQ(curves().value(2, 2), 23);

  const CalibrationSet before = curves();
  table->selectBlock({0, 0, 1, 1});
  EXPECT_FALSE(table->pasteText(QStringLiteral("1\t2\t3\n")));
  EXPECT_EQ(table->MessageLabel->text(),
            QStringLiteral("Вставляемый блок 1×3 не совпадает с выделением 2×2 (строки×столбцы)."));
  EXPECT_FALSE(table->pasteText(QStringLiteral("1\tx\n")));
  EXPECT_EQ(table->MessageLabel->text(), QStringLiteral("Строка 1, столбец 2: «x» — не число."));
  EXPECT_EQ(curves(), before);
  EXPECT_EQ(stack().count(), steps + 1);
}

TEST_F(MapTableWindow, CopyAndPasteKeysGoThroughTheClipboard) {
  table->selectBlock({0, 0, 1, 1});
  table->Table->setFocus();
  QTest::keyClick(table->Table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), withSeparator(QStringLiteral("10\t10#5\n11\t11#5\n")));
  table->selectBlock({5, 5, 5, 5});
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
  table->setVisits(grid);
  table->CellContentBox->setCurrentIndex(2);
  EXPECT_EQ(shown(1, 3), withSeparator(QStringLiteral("12#5\n30#0%")));
  table->CellContentBox->setCurrentIndex(1);
  EXPECT_EQ(shown(0, 0), withSeparator(QStringLiteral("10#0%")));
}

TEST(MapSurfaceRows, SingleCurveBecomesARibbonOfTwoRows) {
  CalibrationSet set;
  set.setValue(64, 2, 7.5);
  const MapTable start(set, 4, 0);
  std::unique_ptr<QSurfaceDataArray> rows(surfaceRows(start));
  ASSERT_EQ(rows->size(), 2);
  EXPECT_EQ(rows->at(0)->size(), 18);
  EXPECT_EQ(rows->at(1)->at(2).y(), 7.5F);
  EXPECT_EQ(rows->at(0)->at(2).x(), 526.0F);
  for (auto* row : *rows) delete row;
}

}  // namespace
}  // namespace zelt::test
