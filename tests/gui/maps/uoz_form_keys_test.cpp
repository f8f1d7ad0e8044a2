/*
 * Drives the map window with real key clicks to check where each key lands. Arrows in the
 * load-curve spin box, slider and characteristic combo box change those fields and leave the
 * chosen point and the curves alone, while on the chart they move the point. Ctrl+Z and Ctrl+Y
 * reach the map history from every field, but typing in the spin box's own line edit is undone
 * there first. Ctrl+O and Ctrl+S open and save map files. The fixture fills slot 0 with 20 and
 * waits for the window to be active, because key clicks and shortcuts only reach an active window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "maps_gui_support.h"

namespace zelt::test {
namespace {

class MapWindowKeys : public MapWindowTest {
 protected:
  void SetUp() override {
    fillSlot(0, 20);
    form->refreshCurves();
    form->activateWindow();
    // ASSERT here stops the test if activation never comes, instead of sending keys into an
    // inactive window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }
  // The focus on `field`, as a click or Tab puts it there.
  static void focus(QWidget* field) {
    // TabFocusReason makes the focus change look like keyboard navigation, and processEvents
    // delivers the focus-in before any key is sent.
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }
};

TEST_F(MapWindowKeys, ArrowKeysInTheInputFieldsChangeTheFieldAndLeaveTheChosenPoint) {
  selectPoint(3);
  const auto before = curves().curveArrayImage();

  focus(form->RashNum);
  QTest::keyClick(form->RashNum, Qt::Key_Up);
  QTest::keyClick(form->RashNum, Qt::Key_Up);
  // The field starts at 1, so two Up presses give 3 and one Down gives 2.
  EXPECT_EQ(form->RashNum->value(), 3);
  QTest::keyClick(form->RashNum, Qt::Key_Down);
  EXPECT_EQ(form->RashNum->value(), 2);
  EXPECT_EQ(form->editor().selectedPoint(), 3);

  focus(form->RashNumTrack);
  // Right on the slider raises the same load curve number from 2 to 3, so the slider and spin box
  // share one value.
  QTest::keyClick(form->RashNumTrack, Qt::Key_Right);
  EXPECT_EQ(form->RashNum->value(), 3);
  EXPECT_EQ(form->editor().selectedPoint(), 3);

  focus(form->UOZNum);
  QTest::keyClick(form->UOZNum, Qt::Key_Down);
  EXPECT_EQ(form->UOZNum->currentIndex(), 1);
  EXPECT_EQ(form->characteristic(), 1);
  EXPECT_EQ(curves().curveArrayImage(), before);  // no point was raised or lowered

  // On the chart the same keys still move and raise the point.
  focus(form->GraphUOZ);
  // The combo box change left characteristic 1 shown, so the test returns to 0 before choosing
  // point 3 again.
  form->showCharacteristic(0);
  selectPoint(3);
  QTest::keyClick(form->GraphUOZ, Qt::Key_Right);
  EXPECT_EQ(form->editor().selectedPoint(), 4);
}

TEST_F(MapWindowKeys, UndoAndRedoKeysReachTheHistoryWhicheverFieldHasTheFocus) {
  selectPoint(4);
  form->PointUpA->trigger();
  const double raised = curves().value(0, 4);
  // One step up from the filled 20 gives 20.5.
  ASSERT_EQ(raised, 20.5);
  for (QWidget* field : std::initializer_list<QWidget*>{form->GraphUOZ, form->UOZNum, form->RashNum,
                                                        form->RashNumTrack, form->AddData}) {
    focus(field);
    // Focus can land on a child such as a spin box's line edit, so the key goes to whatever really
    // has it.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : field;
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(curves().value(0, 4), 20.0) << field->objectName().toStdString();
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(curves().value(0, 4), raised) << field->objectName().toStdString();
  }
}

TEST_F(MapWindowKeys, TypingInTheLoadCurveFieldIsTakenBackThereBeforeTheMapsHistory) {
  selectPoint(4);
  form->PointUpA->trigger();
  focus(form->RashNum);
  auto* edit = form->RashNum->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("4"));
  EXPECT_EQ(form->RashNum->value(), 4);
  // The line edit undoes its own typing, so the spin box returns to 1 and the 20.5 from the map
  // step stays.
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->RashNum->value(), 1);   // the typing went back
  EXPECT_EQ(curves().value(0, 4), 20.5);  // the map step is still there
}

TEST_F(MapWindowKeys, CtrlOAndCtrlSOpenAndSaveMapFilesBesideTheWindowsOwnKeys) {
  focus(form->GraphUOZ);
  QTest::keyClick(form->GraphUOZ, Qt::Key_O, Qt::ControlModifier);
  EXPECT_FALSE(script.lastOpen.title.isEmpty());
  QTest::keyClick(form->GraphUOZ, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(script.lastSave.title.isEmpty());
  // The window's own Ctrl+Alt+L and Ctrl+Alt+Z shortcuts must stay on the actions beside Ctrl+O
  // and Ctrl+S.
  EXPECT_TRUE(form->LoadDataFromFileA->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L)));
  EXPECT_TRUE(form->SaveDataToFileA->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z)));
}

}  // namespace
}  // namespace zelt::test
