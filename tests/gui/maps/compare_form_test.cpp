/*
 * Tests the map comparison window against a second map file that differs from the open map in
 * exactly three curve points and one parameter. CompareWindow fills every curve with 10 and writes
 * the altered copy to a temporary .zfd file. openCompared triggers CompareA and waits until the
 * worker-thread read ends. The tests cover the grouped difference tree, the dashed other curve
 * drawn in the main editor, taking values over as undoable history steps, and the errors reported
 * for an unread controller and a missing file.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "maps/CompareForm_f.h"
#include "maps/UOZHistory.h"
#include "maps/zfd_writer.h"
#include "maps_gui_support.h"

namespace zelt::test {
namespace {

class CompareWindow : public MapWindowTest {
 protected:
  // All 68 slots get 10 at every point, so the three changes below are the only curve differences;
  // refreshCurves makes the editor show the new values.
  CompareWindow() {
    for (int s = 0; s < 68; ++s)
      for (int p = 0; p < kPointCount; ++p) curves().setValue(s, p, 10);
    form->refreshCurves();
    // The other map: "Бензин 1" curve 2 at 1221 rpm (point 8) and 19531 rpm (point 26), the
    // start curve's first point, and the cylinder count differ.
    MapImage other = app.context().map();
    other.calibration().setValue(1, 8, 12.5);
    other.calibration().setValue(1, 26, 7);
    other.calibration().setValue(kStartSlot, 0, 3);
    // The cylinder byte always ends up different: 8 becomes 6, and any other value becomes 8.
    other.params()[0] = static_cast<std::uint8_t>(other.params()[0] == 8 ? 6 : 8);
    otherPath = m_dir.filePath(QStringLiteral("club.zfd"));
    EXPECT_TRUE(SaveDataToFile(other, otherPath.toStdString()).ok);
  }

  TCompareForm& openCompared() {
    form->CompareA->trigger();
    TCompareForm& compare = form->compareForm();
    compare.compareWithFile(otherPath);
    // Read on a worker thread; its answer arrives through the event loop.
    for (int i = 0; i < 1000 && compare.reading(); ++i) QTest::qWait(5);
    EXPECT_FALSE(compare.reading());
    return compare;
  }
  QTreeWidgetItem* top(TCompareForm& compare, int row) { return compare.DiffTree->topLevelItem(row); }

  QTemporaryDir m_dir;
  QString otherPath;
};

TEST_F(CompareWindow, ListsEveryDifferenceGroupedAndDrawsTheOtherCurveDashed) {
  TCompareForm& compare = openCompared();
  EXPECT_TRUE(compare.isVisible());
  // The first two entries match the point 8 and point 26 changes to slot 1, grouped below as
  // "Бензин 1 (2)". The third matches the start slot's point 0, with 10 on this map and 3 on the
  // other.
  const std::vector<CurvePointDifference> expected = {
      {0, 2, 8, 1221, 10, 12.5}, {0, 2, 26, 19531, 10, 7}, {4, 0, 0, 476, 10, 3}};
  EXPECT_EQ(compare.difference().points, expected);
  ASSERT_EQ(compare.difference().params.size(), 1U);
  EXPECT_EQ(compare.difference().params[0].caption, "Количество цилиндров");
  EXPECT_EQ(compare.OtherName->text(), "club.zfd");

  ASSERT_EQ(compare.DiffTree->topLevelItemCount(), 3);
  EXPECT_EQ(top(compare, 0)->text(0), "Бензин 1 (2)");
  EXPECT_EQ(top(compare, 1)->text(0), "Пусковая (1)");
  EXPECT_EQ(top(compare, 2)->text(0), "Параметры");
  QTreeWidgetItem* first = top(compare, 0)->child(0);
  EXPECT_EQ(first->text(0), "Расход №2, 1221");
  // 12.5 − 10 gives 2.5, displayed with the system decimal separator, so the expected text is
  // built from that separator.
  EXPECT_EQ(first->text(3), QStringLiteral("2") + QChar(systemDecimalSeparator()) + QStringLiteral("5"));
  // The difference is the other map's value less this one's (12.5 − 10), and the column says so.
  EXPECT_EQ(compare.DiffTree->headerItem()->text(3), QStringLiteral("Разница (другая − эта)"));
  EXPECT_EQ(top(compare, 2)->child(0)->text(0), "Количество цилиндров");

  // Choosing a point shows its curve beside the other map's.
  compare.DiffTree->setCurrentItem(first);
  // Selecting a point moves the main editor to its characteristic, curve number and point.
  EXPECT_EQ(form->characteristic(), 0);
  EXPECT_EQ(form->RashNum->value(), 2);
  EXPECT_EQ(form->editor().selectedPoint(), 8);
  EXPECT_TRUE(form->UOZPointData->text().contains(QStringLiteral("1221")));
  ASSERT_NE(form->OtherUOZ, nullptr);
  EXPECT_TRUE(form->OtherUOZ->visible());
  EXPECT_EQ(form->OtherUOZ->pen().style(), Qt::DashLine);
  EXPECT_TRUE(form->GraphUOZ->legend->visible());
  EXPECT_TRUE(form->GraphUOZ->legend->hasItemWithPlottable(form->OtherUOZ));
  EXPECT_EQ(form->GraphUOZ->legend->itemCount(), 2);  // the two maps' curves only
  EXPECT_EQ(form->OtherUOZ->data()->at(8)->value, 12.5);
  EXPECT_EQ(form->UOZ->data()->at(8)->value, 10.0);

  // Closing the comparison removes the other curve, leaves the editor with its four graphs, and
  // hides the legend again.
  compare.close();
  EXPECT_EQ(form->OtherUOZ, nullptr);
  EXPECT_EQ(form->GraphUOZ->graphCount(), 4);
  EXPECT_FALSE(form->GraphUOZ->legend->visible());
}

// Each take adds one history entry. Taking point 8 copies 12.5, leaves point 26 at 10 and removes
// one difference; undo restores 10 and the count of 3. Taking the whole curve copies both points.
// Taking the start characteristic clears the last difference, so two entries remain, and two undos
// bring back all three differences.
TEST_F(CompareWindow, TakingValuesAreUndoableSteps) {
  TCompareForm& compare = openCompared();
  compare.DiffTree->setCurrentItem(top(compare, 0)->child(0));
  compare.TakePointB->click();
  EXPECT_EQ(curves().value(1, 8), 12.5);
  EXPECT_EQ(curves().value(1, 26), 10.0);
  EXPECT_EQ(compare.difference().points.size(), 2U);
  EXPECT_EQ(form->history().stack().text(0), "Из сравнения: Бензин 1, расход 2, 1221 об/мин");
  EXPECT_EQ(form->UOZ->data()->at(8)->value, 12.5);  // the editor shows it at once

  form->UndoA->trigger();
  EXPECT_EQ(curves().value(1, 8), 10.0);
  EXPECT_EQ(compare.difference().points.size(), 3U);

  compare.DiffTree->setCurrentItem(top(compare, 0)->child(1));
  compare.TakeCurveB->click();
  EXPECT_EQ(curves().value(1, 8), 12.5);
  EXPECT_EQ(curves().value(1, 26), 7.0);
  EXPECT_EQ(form->history().stack().text(0), "Из сравнения кривая Бензин 1, расход 2");

  compare.DiffTree->setCurrentItem(top(compare, 0));  // "Пусковая (1)" now
  // A group row rather than a point is selected, so only the whole-characteristic take is offered.
  EXPECT_FALSE(compare.TakePointB->isEnabled());
  ASSERT_TRUE(compare.TakeCharacteristicB->isEnabled());
  compare.TakeCharacteristicB->click();
  EXPECT_EQ(curves().value(kStartSlot, 0), 3.0);
  EXPECT_TRUE(compare.difference().points.empty());
  EXPECT_EQ(form->history().stack().count(), 2);

  form->UndoA->trigger();
  form->UndoA->trigger();
  EXPECT_EQ(compare.difference().points.size(), 3U);
}

// ControllerB stays disabled until curves have been read from the controller in this session, and
// chooseController reports this. A missing file adds exactly one more message and leaves no other
// map.
TEST_F(CompareWindow, TheControllersCurvesNeedAReadAndABadFileIsReported) {
  form->CompareA->trigger();
  TCompareForm& compare = form->compareForm();
  EXPECT_FALSE(compare.ControllerB->isEnabled());
  compare.chooseController();
  EXPECT_EQ(script.messages.value(0), "Калибровки из блока в этом сеансе не считывались.");

  compare.compareWithFile(m_dir.filePath(QStringLiteral("missing.zfd")));
  for (int i = 0; i < 1000 && compare.reading(); ++i) QTest::qWait(5);
  EXPECT_EQ(script.messages.size(), 2);
  EXPECT_FALSE(compare.other().has_value());
}

}  // namespace
}  // namespace zelt::test
