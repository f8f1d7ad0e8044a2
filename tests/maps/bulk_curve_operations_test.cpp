/*
 * Exercises BulkCurveOperations, which edits a CalibrationSet for the bulk-curve window. The
 * constructor takes the characteristic and the number of hidden top points. Ticks pick load curves
 * 1..16 of that characteristic, and each operation changes only ticked curves within the visible
 * points, clamped to the characteristic's limits. Characteristics 4 to 7 are single curves with
 * their own limits and point counts. A CurveBuffer passed in by reference keeps a copied curve
 * from one window to the next.
 */
#include <gtest/gtest.h>

#include "maps/bulk_curve_operations.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// Sets position p of load curves 1..16 of a characteristic.
void setColumn(CalibrationSet& set, int characteristic, int p, const std::array<double, 16>& values) {
  // slotOf maps a characteristic and curve number to a slot; the tests rely on curve n of
  // characteristic 0 being slot n − 1 and curve 2 of characteristic 1 being slot 17.
  for (int n = 1; n <= 16; ++n) set.setValue(CalibrationSet::slotOf(characteristic, n), p, values[n - 1]);
}

TEST(AutoRebuild, InterpolatesBetweenTheNearestBasesWithSlopeTwo) {
  CalibrationSet set;
  setColumn(set, 0, 4, {20, 20, 20, 20, 1, 1, 1, 1, 30, 30, 30, 30, 30, 30, 30, 30});
  CurveBuffer buffer;
  // Ticking curves 5..8 leaves 4 and 9 as the nearest unticked bases; at position 4 they step by
  // (30 − 20) / 5 = 2 per curve.
  BulkCurveOperations bulk(set, buffer, 0, 0);
  for (int n = 5; n <= 8; ++n) bulk.setTicked(n, true);
  const auto messages = bulk.autoBuild(true);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], kAutoBuildDoneText);
  EXPECT_EQ(set.value(4, 4), 22.0);  // curve 5
  EXPECT_EQ(set.value(5, 4), 24.0);
  EXPECT_EQ(set.value(6, 4), 26.0);
  EXPECT_EQ(set.value(7, 4), 28.0);  // curve 8
  EXPECT_EQ(set.value(3, 4), 20.0);  // bases stay
  EXPECT_EQ(set.value(8, 4), 30.0);
  EXPECT_EQ(set.value(4, 3), 0.0);  // a position whose bases are all 0
}

TEST(AutoRebuild, SinglePrecisionWalkWithSlope102TruncatesToHalfDegrees) {
  CalibrationSet set;
  // From 10 at curve 1 to 25.3 at curve 16 the step is 15.3 / 15 = 1.02, and each result is cut
  // down to a whole half degree.
  setColumn(set, 1, 0, {10, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 25.3});
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 1, 0);
  for (int n = 2; n <= 15; ++n) bulk.setTicked(n, true);
  (void)bulk.autoBuild(true);
  EXPECT_EQ(set.value(17, 0), 11.0);  // curve 2: trunc(2 × 11.02) × 0.5
  EXPECT_EQ(set.value(23, 0), 17.0);  // curve 8: trunc(2 × 17.14) × 0.5
  EXPECT_EQ(set.value(30, 0), 24.0);  // curve 15: trunc(2 × 24.28) × 0.5
  EXPECT_EQ(set.value(31, 0), 25.3);  // curve 16 keeps its value
  EXPECT_EQ(set.value(16, 0), 10.0);
}

TEST(AutoRebuild, EndCurvesAreNeverRebuiltAndTheWarningComesFirst) {
  CalibrationSet set;
  setColumn(set, 0, 0, {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9});
  const CalibrationSet before = set;
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 0, 0);
  // Curve 16 is an end curve: it is unticked with a warning placed before the done text, and
  // nothing is rebuilt.
  bulk.setTicked(16, true);
  const auto messages = bulk.autoBuild(true);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], kAutoBuildEndCurvesWarning);
  EXPECT_EQ(messages[1], kAutoBuildDoneText);
  EXPECT_FALSE(bulk.ticked(16));
  EXPECT_EQ(set, before);

  // Curve 1 is dropped the same way, while curve 3, lying between bases 2 and 4, is still rebuilt.
  bulk.setTicked(1, true);
  bulk.setTicked(3, true);
  EXPECT_EQ(bulk.autoBuild(true).size(), 2u);
  EXPECT_FALSE(bulk.ticked(1));
  EXPECT_TRUE(bulk.ticked(3));
  EXPECT_EQ(set.value(2, 0), 1.0);  // between curve 2 (1) and curve 4 (1)
}

TEST(AutoRebuild, CancelledOrDisabledDoesNothing) {
  CalibrationSet set;
  setColumn(set, 0, 0, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40});
  const CalibrationSet before = set;
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 0, 0);
  EXPECT_TRUE(bulk.autoBuild(true).empty());  // nothing ticked
  bulk.setTicked(5, true);
  // false stands for a cancelled confirmation: no messages and no change.
  EXPECT_TRUE(bulk.autoBuild(false).empty());
  EXPECT_EQ(set, before);
}

TEST(BulkChange, AddAndSetClampIntoTheWindowsLimits) {
  CalibrationSet set;
  set.setValue(2, 0, 3.0);
  set.setValue(2, 1, 10.0);
  set.setValue(2, 2, 58.0);
  set.setValue(2, 26, 3.0);
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 0, 1);  // one hidden top point
  bulk.setTicked(3, true);
  // With limits 0..60 the change field spans −60..60.
  EXPECT_EQ(bulk.changeRange(), (ValueRange{-60, 60}));
  // Taking 5 from 3 falls below the lower limit and is clamped to 0.
  bulk.changeBy(-5);
  EXPECT_EQ(set.value(2, 0), 0.0);  // not −2
  EXPECT_EQ(set.value(2, 1), 5.0);
  EXPECT_EQ(set.value(2, 2), 53.0);
  EXPECT_EQ(set.value(2, 26), 3.0);  // hidden
  bulk.changeBy(100);                // the field holds at most +60
  EXPECT_EQ(set.value(2, 1), 60.0);
  EXPECT_EQ(set.value(3, 1), 0.0);  // unticked curve 4
}

TEST(BulkChange, SetOnIdleCurveTouchesSlot65WhateverTheTicks) {
  CalibrationSet set;
  set.setValue(kIdleSlot, 18, 7.0);
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 0, 0);
  bulk.setTicked(2, true);
  // Switching to characteristic 5 clears the ticks and disables the list. Its 0..35 limit clamps
  // the 50 set on each of the 18 points of slot 65, while position 18 and the curve ticked before
  // stay as they were.
  bulk.setCharacteristic(5);
  EXPECT_EQ(bulk.tickedCount(), 0);
  EXPECT_FALSE(bulk.listEnabled());
  EXPECT_EQ(bulk.setRange(), (ValueRange{0, 35}));
  EXPECT_EQ(bulk.pointCount(), 18);
  bulk.setTo(50);
  for (int k = 0; k < 18; ++k) EXPECT_EQ(set.value(kIdleSlot, k), 35.0) << k;
  EXPECT_EQ(set.value(kIdleSlot, 18), 7.0);
  EXPECT_EQ(set.value(1, 0), 0.0);
}

TEST(BulkWindowState, ChoosingTheStartCurveKeepsTicksIdleTemperatureDwellClearThem) {
  CalibrationSet set;
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 2, 0);
  bulk.setTicked(4, true);
  // Characteristic 4 keeps the tick on curve 4, while 5, 6 and 7 each clear it; the tick is set
  // again through characteristic 0 on every pass. Characteristic 7 ends with limits 1..50, a ±50
  // change range and 16 points.
  bulk.setCharacteristic(4);
  EXPECT_TRUE(bulk.ticked(4));
  EXPECT_EQ(bulk.limits(), (BulkLimits{0, 60}));
  for (int c : {5, 6, 7}) {
    bulk.setCharacteristic(0);
    bulk.setTicked(4, true);
    bulk.setCharacteristic(c);
    EXPECT_EQ(bulk.tickedCount(), 0) << c;
  }
  EXPECT_EQ(bulk.limits(), (BulkLimits{1, 50}));
  EXPECT_EQ(bulk.changeRange(), (ValueRange{-50, 50}));
  EXPECT_EQ(bulk.pointCount(), 16);
}

TEST(BulkWindowState, EnabledControlsFollowTicksAndCharacteristic) {
  struct Case {
    int characteristic;
    int ticked;  // load curve to tick, 0 for none
    bool copyTarget;
    bool change, clear, copyTo, list;
  };
  // Fields are characteristic, ticked curve and copy target, then the expected change, clear,
  // copy-to and list states. On single curves change works without a tick, and copy-to needs both
  // a tick and a target.
  const Case cases[] = {
      {0, 0, false, false, false, false, true}, {0, 3, false, true, true, false, true},
      {0, 3, true, true, true, true, true},     {4, 0, true, true, false, false, false},
      {6, 0, false, true, false, false, false},
  };
  for (const auto& c : cases) {
    CalibrationSet set;
    CurveBuffer buffer;
    BulkCurveOperations bulk(set, buffer, c.characteristic, 0);
    if (c.ticked > 0) bulk.setTicked(c.ticked, true);
    if (c.copyTarget) bulk.setCopyTarget(1);
    EXPECT_EQ(bulk.changeEnabled(), c.change) << c.characteristic << "/" << c.ticked;
    EXPECT_EQ(bulk.clearSelectedEnabled(), c.clear) << c.characteristic << "/" << c.ticked;
    EXPECT_EQ(bulk.autoBuildEnabled(), c.clear);
    EXPECT_EQ(bulk.copyTargetEnabled(), c.clear);
    EXPECT_EQ(bulk.copyToEnabled(), c.copyTo) << c.characteristic << "/" << c.ticked;
    EXPECT_EQ(bulk.listEnabled(), c.list);
  }
}

TEST(BulkClear, ClearSelectedAsksFirstAndClearsTicked) {
  CalibrationSet set;
  set.setValue(0, 0, 5.0);
  set.setValue(1, 0, 5.0);
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 0, 0);
  bulk.setTicked(1, true);
  // false cancels and leaves the curve as it was; true zeroes only ticked curve 1, which is slot
  // 0.
  bulk.clearSelected(false);
  EXPECT_EQ(set.value(0, 0), 5.0);
  bulk.clearSelected(true);
  EXPECT_EQ(set.value(0, 0), 0.0);
  EXPECT_EQ(set.value(1, 0), 5.0);
}

TEST(BulkClear, ClearAllZeroesWithinPointCountsAndDwellBecomesOne) {
  CalibrationSet set;
  for (int s = 0; s < 68; ++s) {
    for (int k = 0; k < 27; ++k) set.setValue(s, k, 9.0);
  }
  CurveBuffer buffer;
  // With three hidden points the load curves keep positions 24..26. Start and idle are cleared
  // through position 17 and temperature through 15, and dwell gets 1, its lower limit, on its 16
  // points.
  BulkCurveOperations bulk(set, buffer, 6, 3);
  bulk.clearAll(true);
  EXPECT_EQ(set.value(0, 23), 0.0);
  EXPECT_EQ(set.value(63, 23), 0.0);
  EXPECT_EQ(set.value(63, 24), 9.0);  // hidden top points keep their values
  EXPECT_EQ(set.value(0, 26), 9.0);
  EXPECT_EQ(set.value(kStartSlot, 17), 0.0);
  EXPECT_EQ(set.value(kStartSlot, 18), 9.0);
  EXPECT_EQ(set.value(kIdleSlot, 17), 0.0);
  EXPECT_EQ(set.value(kTemperatureSlot, 15), 0.0);
  EXPECT_EQ(set.value(kTemperatureSlot, 16), 9.0);
  EXPECT_EQ(set.value(kDwellSlot, 0), 1.0);
  EXPECT_EQ(set.value(kDwellSlot, 15), 1.0);
  EXPECT_EQ(set.value(kDwellSlot, 16), 9.0);
  EXPECT_EQ(bulk.characteristic(), 6);
  EXPECT_EQ(bulk.pointCount(), 16);
  EXPECT_EQ(bulk.tickedCount(), 0);
}

TEST(BulkClear, CancelledClearAllStillUnticksEverything) {
  CalibrationSet set;
  set.setValue(0, 0, 9.0);
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 1, 0);
  bulk.selectAll();
  bulk.clearAll(false);
  EXPECT_EQ(set.value(0, 0), 9.0);
  EXPECT_EQ(bulk.tickedCount(), 0);
  EXPECT_EQ(bulk.characteristic(), 1);
}

TEST(BulkCopy, CopiesTickedCurvesUnclampedIntoTheTarget) {
  CalibrationSet set;
  set.setValue(1, 0, 70.0);  // "Бензин 1", curve 2
  set.setValue(1, 26, 5.0);
  CurveBuffer buffer;
  BulkCurveOperations bulk(set, buffer, 0, 1);
  bulk.setTicked(2, true);
  bulk.copyTo();  // no target chosen
  EXPECT_EQ(set.value(49, 0), 0.0);
  bulk.setCopyTarget(3);
  // Curve 2 of target 3 is slot 3 × 16 + 1 = 49; 70 is copied as it is, although it lies above the
  // limit of 60.
  bulk.copyTo();
  EXPECT_EQ(set.value(49, 0), 70.0);  // "Газ 2", curve 2
  EXPECT_EQ(set.value(49, 26), 0.0);  // hidden top point not copied
  // Copying to target 0 changes nothing.
  bulk.setCopyTarget(0);
  const CalibrationSet before = set;
  bulk.copyTo();
  EXPECT_EQ(set, before);
}

TEST(CurveBuffer, CopyPasteAndShowThroughTheListsContextMenu) {
  CalibrationSet set;
  for (int k = 0; k < 27; ++k) set.setValue(2, k, 10 + 0.5 * k);  // "Расход №3"
  CurveBuffer buffer;
  {
    BulkCurveOperations bulk(set, buffer, 0, 0);
    // The clipboard item picks a curve of the current characteristic; copying item 2 and pasting
    // into item 6 moves positions 0..26.
    bulk.setClipboardItem(2);
    bulk.copyToBuffer();
  }
  BulkCurveOperations bulk(set, buffer, 0, 0);  // the buffer outlives the window
  bulk.setClipboardItem(6);
  bulk.pasteFromBuffer();
  for (int k = 0; k < 27; ++k) EXPECT_EQ(set.value(6, k), set.value(2, k)) << k;

  bulk.setCharacteristic(6);  // 16 points; the list is disabled
  // bufferText gives no text while the list is disabled or no item is chosen. Otherwise it shows
  // the buffer rather than the chosen curve, with one decimal, the given decimal separator and ';'
  // between values.
  EXPECT_FALSE(bulk.bufferText(',').has_value());
  bulk.setCharacteristic(1);
  bulk.setClipboardItem(-1);
  EXPECT_FALSE(bulk.bufferText(',').has_value());
  bulk.setClipboardItem(0);
  EXPECT_EQ(
      *bulk.bufferText(','),
      "10,0;10,5;11,0;11,5;12,0;12,5;13,0;13,5;14,0;14,5;15,0;15,5;16,0;16,5;17,0;17,5;18,0;18,5;19,0;19,5;"
      "20,0;20,5;21,0;21,5;22,0;22,5;23,0");
}

TEST(CurveBuffer, ShowsOneDecimalWithTheChosenSeparator) {
  CalibrationSet set;
  CurveBuffer buffer;
  buffer.values[0] = 12.5;
  buffer.values[1] = 13.0;
  buffer.values[2] = -3.5;
  BulkCurveOperations bulk(set, buffer, 0, 5);
  bulk.setClipboardItem(0);
  EXPECT_EQ(bulk.bufferText('.')->substr(0, 15), "12.5;13.0;-3.5;");
  // Five hidden points leave 27 − 5 = 22 values: 15 characters for the first three and 4 for each
  // of the other 19, less the final ';'.
  EXPECT_EQ(bulk.bufferText('.')->size(), 15 + 19 * 4 - 1);  // 22 values, no trailing ";"
}

TEST(BulkLimitsAndPoints, PerCharacteristic) {
  EXPECT_EQ(bulkLimits(0), (BulkLimits{0, 60}));
  EXPECT_EQ(bulkLimits(4), (BulkLimits{0, 60}));
  EXPECT_EQ(bulkLimits(5), (BulkLimits{0, 35}));
  EXPECT_EQ(bulkLimits(6), (BulkLimits{0, 60}));
  EXPECT_EQ(bulkLimits(7), (BulkLimits{1, 50}));
  // Load curves show 27 minus the hidden points, 25 here; the hidden count leaves the 18 points of
  // 4 and 5 and the 16 of 7 unchanged.
  EXPECT_EQ(bulkPointCount(3, 2), 25);
  EXPECT_EQ(bulkPointCount(4, 2), 18);
  EXPECT_EQ(bulkPointCount(5, 2), 18);
  EXPECT_EQ(bulkPointCount(7, 2), 16);
}

}  // namespace
}  // namespace zelt
