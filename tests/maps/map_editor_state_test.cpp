/*
 * Tests MapEditor, which edits one curve of a CalibrationSet in place through mouse and key
 * actions. Selection, the anchor and drags move points in half steps. A raise or lower with an
 * anchor spreads the change as a ramp, computed each time from a snapshot. Changing
 * characteristic, load curve or hidden top points changes which slot is shown and how many points
 * it has, and moves the selection and anchor inside it. Redrawing clamps the shown curve, and any
 * shown neighbours, into the profile limits. The tests also cover the point text and number
 * helpers, and which characteristic live following picks for a work mode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "maps/map_editor_state.h"

namespace zelt {
namespace {

// An editor on "Бензин 1", load curve 1, every point of the shown curve at `level`.
struct EditorRig {
  // The set must be declared before editor, because the editor is built on it.
  CalibrationSet set;
  MapEditor editor{set};

  explicit EditorRig(double level = 20) {
    for (int i = 0; i < kPointCount; ++i) set.setValue(0, i, level);
    editor.changeCharacteristic(0);
  }
  // A press followed by a release selects the point without starting a drag.
  void select(int point) { editor.leftPress(point), editor.release(); }
};

TEST(MapEditorRamp, UpOnceMovesNothingBetweenAnchorAndSelectionBelowHalfAStep) {
  EditorRig rig;
  rig.select(5);
  rig.editor.toggleAnchor();
  rig.select(10);
  ASSERT_TRUE(rig.editor.raise());
  // Only the selected end moves. The points between would get less than half a step, which
  // truncates to no change.
  EXPECT_EQ(rig.set.value(0, 10), 20.5);
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(rig.set.value(0, i), 20.0) << i;
}

TEST(MapEditorRamp, SixPressesRaiseTheRampFromTheSnapshotWithoutAccumulatedRounding) {
  EditorRig rig;
  rig.select(5);
  rig.editor.toggleAnchor();
  rig.select(10);
  for (int k = 0; k < 6; ++k) ASSERT_TRUE(rig.editor.raise());
  EXPECT_EQ(rig.set.value(0, 10), 23.0);
  // Point 9 is 4/5 of the way from the anchor, and 4/5 of 3 is 2.4, which truncates to 2.0.
  EXPECT_EQ(rig.set.value(0, 9), 22.0);  // 20 + 2.4, truncated to half degrees
  EXPECT_EQ(rig.set.value(0, 8), 21.5);  // 20 + 1.8
  EXPECT_EQ(rig.set.value(0, 7), 21.0);  // 20 + 1.2
  EXPECT_EQ(rig.set.value(0, 6), 20.5);  // 20 + 0.6
  EXPECT_EQ(rig.set.value(0, 5), 20.0);  // the anchor never moves
  EXPECT_EQ(rig.set.value(0, 11), 20.0);
  // After the six raises grabValue still reports 20.
  EXPECT_EQ(rig.editor.grabValue(), 20.0);
}

TEST(MapEditorRamp, SelectionBelowTheAnchorMovesFromTheSelectionUpToTheAnchor) {
  EditorRig rig;
  rig.select(5);
  rig.editor.toggleAnchor();
  rig.select(2);
  for (int k = 0; k < 6; ++k) ASSERT_TRUE(rig.editor.raise());
  EXPECT_EQ(rig.set.value(0, 2), 23.0);
  // When the selection is below the anchor, the ramp runs from the selection up to the anchor.
  EXPECT_EQ(rig.set.value(0, 3), 22.0);  // 20 + 3 × 2/3
  EXPECT_EQ(rig.set.value(0, 4), 21.0);  // 20 + 3 × 1/3
  EXPECT_EQ(rig.set.value(0, 5), 20.0);
  EXPECT_EQ(rig.set.value(0, 1), 20.0);
}

TEST(MapEditorRamp, NoAnchorMovesOnlyTheSelectedPoint) {
  EditorRig rig;
  rig.select(10);
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(rig.editor.lower());
  EXPECT_EQ(rig.set.value(0, 10), 18.0);
  EXPECT_EQ(rig.set.value(0, 9), 20.0);
}

TEST(MapEditorKeys, UpAndDownStopAtTheLimits) {
  // 60 is yMax and 0 is yMin for characteristic 0, so the key returns false and the value stays.
  EditorRig top(60);
  top.select(3);
  EXPECT_FALSE(top.editor.raise());
  EXPECT_EQ(top.set.value(0, 3), 60.0);
  EditorRig bottom(0);
  bottom.select(3);
  EXPECT_FALSE(bottom.editor.lower());
  EXPECT_EQ(bottom.set.value(0, 3), 0.0);
}

TEST(MapEditorKeys, LeftAndRightStayWithinThePoints) {
  EditorRig rig;
  rig.editor.selectPrevious();
  EXPECT_EQ(rig.editor.selectedPoint(), 0);
  for (int k = 0; k < 40; ++k) rig.editor.selectNext();
  EXPECT_EQ(rig.editor.selectedPoint(), 26);
}

TEST(MapEditorDrag, TakenOnlyWithinHalfAStepOfTheLimitsAndClamped) {
  EditorRig rig;
  rig.editor.leftPress(4);
  // 60.4 lies within half a step above the limit, so it is accepted and clamped to 60. 61 is
  // beyond that margin and is refused.
  EXPECT_TRUE(rig.editor.dragTo(60.4));
  EXPECT_EQ(rig.set.value(0, 4), 60.0);
  EXPECT_FALSE(rig.editor.dragTo(61.0));
  EXPECT_TRUE(rig.editor.dragTo(-0.4));
  EXPECT_EQ(rig.set.value(0, 4), 0.0);
  EXPECT_FALSE(rig.editor.dragTo(std::numeric_limits<double>::quiet_NaN()));
  rig.editor.release();
  // After release() no drag is active, so dragTo refuses.
  EXPECT_FALSE(rig.editor.dragTo(30));
  EXPECT_EQ(rig.set.value(0, 4), 0.0);
}

TEST(MapEditorDrag, PressOnEmptyAreaKeepsTheSelectionAndStartsNoDrag) {
  EditorRig rig;
  rig.select(7);
  rig.editor.leftPress(std::nullopt);
  EXPECT_EQ(rig.editor.selectedPoint(), 7);
  EXPECT_FALSE(rig.editor.dragPoint());
  EXPECT_FALSE(rig.editor.dragTo(30));
}

TEST(MapEditorAnchor, RightClickRules) {
  EditorRig rig;
  // rightPress returns whether the context menu should open.
  EXPECT_TRUE(rig.editor.rightPress(std::nullopt));  // empty area, no anchor: menu
  EXPECT_FALSE(rig.editor.anchor());
  EXPECT_FALSE(rig.editor.rightPress(6));  // a point: anchor, no menu
  EXPECT_EQ(rig.editor.anchor(), 6);
  EXPECT_FALSE(rig.editor.rightPress(8));  // another point: anchor moves
  EXPECT_EQ(rig.editor.anchor(), 8);
  EXPECT_FALSE(rig.editor.rightPress(8));  // the same point: cleared, no menu
  EXPECT_FALSE(rig.editor.anchor());
  EXPECT_FALSE(rig.editor.rightPress(3));
  EXPECT_TRUE(rig.editor.rightPress(std::nullopt));  // empty area with an anchor: cleared, menu
  EXPECT_FALSE(rig.editor.anchor());
}

TEST(MapEditorAnchor, SpaceSetsAndClearsAtTheSelectedPoint) {
  EditorRig rig;
  rig.select(4);
  rig.editor.toggleAnchor();
  EXPECT_EQ(rig.editor.anchor(), 4);
  rig.editor.toggleAnchor();
  EXPECT_FALSE(rig.editor.anchor());
}

TEST(MapEditorCharacteristic, FewerPointsMoveSelectionAndAnchorInside) {
  EditorRig rig;
  rig.select(22);
  rig.editor.toggleAnchor();
  rig.select(20);
  // The temperature characteristic has 16 points, so selection 20 and anchor 22 both move to the
  // last point, 15.
  rig.editor.changeCharacteristic(6);
  EXPECT_EQ(rig.editor.pointCount(), 16);
  EXPECT_EQ(rig.editor.selectedPoint(), 15);
  EXPECT_EQ(rig.editor.anchor(), 15);
  EXPECT_EQ(rig.editor.currentSlot(), kTemperatureSlot);
}

TEST(MapEditorCharacteristic, SingleCurvesUseTheirSlots) {
  EditorRig rig;
  for (int c = 4; c < 8; ++c) {
    rig.editor.changeCharacteristic(c);
    // Characteristics 4 to 7 map to slots 64 to 67.
    EXPECT_EQ(rig.editor.currentSlot(), 60 + c) << c;
  }
  rig.editor.setLoadCurve(9);  // no load curves here: the shown curve stays
  EXPECT_EQ(rig.editor.currentSlot(), kDwellSlot);
  // The load curve set earlier (9) is used again: slot 3·16 + 9 − 1 = 56.
  rig.editor.changeCharacteristic(3);
  EXPECT_EQ(rig.editor.currentSlot(), 48 + 8);
}

TEST(MapEditorCharacteristic, HiddenTopPointsShortenOnlyLoadCharacteristics) {
  EditorRig rig;
  // Three hidden points shorten characteristic 1 from 27 to 24 points but leave start at 18.
  rig.editor.setHiddenTopPoints(3);
  rig.editor.changeCharacteristic(1);
  EXPECT_EQ(rig.editor.pointCount(), 24);
  rig.editor.changeCharacteristic(4);
  EXPECT_EQ(rig.editor.pointCount(), 18);
}

TEST(MapEditorRedraw, ClampsTheShownCurveAndTruncatesTheSelectedPoint) {
  CalibrationSet set;
  set.setValue(0, 0, 12.7);
  set.setValue(0, 1, 75);
  set.setValue(0, 2, -4);
  // Changing the characteristic redraws, and redrawing writes clamped values back into the set.
  // Point 0 is also truncated to a half step.
  MapEditor editor(set);
  editor.changeCharacteristic(0);
  EXPECT_EQ(set.value(0, 0), 12.5);
  EXPECT_EQ(set.value(0, 1), 60.0);
  EXPECT_EQ(set.value(0, 2), 0.0);
}

TEST(MapEditorRedraw, NeighboursOfTheEndCurvesAreTheirOnlyNeighbour) {
  CalibrationSet set;
  MapEditor editor(set);
  editor.setShowNeighbours(true);
  editor.changeCharacteristic(1);
  // Load curve 1 of characteristic 1 is slot 16, and its only neighbour is 17. Curve 16 is slot 31
  // and has only 30.
  editor.setLoadCurve(1);
  EXPECT_EQ(editor.neighbourSlot(0), 17);
  EXPECT_EQ(editor.neighbourSlot(1), 17);
  editor.setLoadCurve(16);
  EXPECT_EQ(editor.neighbourSlot(0), 30);
  EXPECT_EQ(editor.neighbourSlot(1), 30);
  editor.setLoadCurve(7);
  EXPECT_EQ(editor.neighbourSlot(0), 23);
  EXPECT_EQ(editor.neighbourSlot(1), 21);
  // A single-curve characteristic reports its own slot as the neighbour.
  editor.changeCharacteristic(5);
  EXPECT_EQ(editor.neighbourSlot(0), kIdleSlot);
}

TEST(MapEditorRedraw, DrawnNeighboursAreClampedToo) {
  CalibrationSet set;
  set.setValue(1, 0, 99);
  MapEditor editor(set);
  editor.changeCharacteristic(0);
  // Neighbours are neither drawn nor clamped until they are shown and redrawn.
  EXPECT_EQ(set.value(1, 0), 99.0);
  editor.setShowNeighbours(true);
  editor.redraw();
  EXPECT_EQ(set.value(1, 0), 60.0);
}

TEST(MapEditorText, PointDataShowsGridAsIntegerAndValueWithoutTrailingZeros) {
  EditorRig rig(20.5);
  rig.select(3);
  // Point 3 of the A grid is 751 rpm. The separator argument sets the decimal mark.
  EXPECT_EQ(rig.editor.pointDataText(','), "Значения точки - Обороты(об/мин): 751   УОЗ(ПКВ): 20,5");
  rig.editor.changeCharacteristic(6);
  // Characteristic 6 keeps point 3, which is 0 °C, and its slot is empty.
  EXPECT_EQ(rig.editor.pointDataText('.'), "Значения точки - Температура(гр. С): 0   УОЗ(ПКВ): 0");
}

TEST(MapEditorText, DecimalFormatting) {
  EXPECT_EQ(formatDecimal(20, '.'), "20");
  EXPECT_EQ(formatDecimal(-3.5, ','), "-3,5");
  EXPECT_EQ(formatDecimal(12.75, '.'), "12.75");
  EXPECT_EQ(formatDecimal(-0.0, '.'), "0");
  // -10.7 is −21.4 half steps, truncated toward zero. A non-finite value gives 0.
  EXPECT_EQ(halfStepsOf(-10.7), -21);
  EXPECT_EQ(halfStepsOf(std::numeric_limits<double>::infinity()), 0);
}

TEST(LiveFollow, WorkModesChooseTheCharacteristic) {
  struct Case {
    int mode;
    int flags;
    double load;
    int characteristic;
    std::optional<int> loadCurve;
  };
  // Mode 1 gives start, mode 2 gives idle, and modes 3 and 0 pick a load characteristic from
  // flags. The load is truncated to a curve number, and mode 9 falls back to characteristic 0 with
  // curve 1 when the load is 0.
  const Case cases[] = {
      {1, 3, 5.5, 4, std::nullopt},
      {2, 0, 5.5, 5, std::nullopt},
      {3, 2, 7.9375, 2, 7},
      {3, 0xFF, 16.9, 3, 16},
      {0, 2, 3.0, 0, 3},
      {9, 1, 0.0, 0, 1},
  };
  for (const Case& c : cases) {
    const LiveFollowTarget t = liveFollowTarget(c.mode, c.flags, c.load);
    EXPECT_EQ(t.characteristic, c.characteristic) << c.mode;
    EXPECT_EQ(t.loadCurve, c.loadCurve) << c.mode;
  }
}

}  // namespace
}  // namespace zelt
