/*
 * Checks what the live window shows when the mouse moves over the history chart: value labels and
 * lamps read from the point under the mouse, but only while the window is active. It also checks
 * the cross-hair, which appears only during paused playback, point markers and 3D depth offsets,
 * series toggles with their shortcuts and popup order, and the dial colours on series and labels.
 * fillHistory feeds 41 records through the rig, so chart points 0 to 40 carry known values.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenu>

#include "monitor/clock.h"
#include "online_rig.h"

namespace zelt::test {
namespace {

// 41 records whose values name their point: point i has advance i + 0.25, speed 100 × i rpm, ...
void fillHistory(LiveRig& rig) {
  // Points 0 to 40 are filled, so hovering at x in [i, i + 1) reads point i, and x = 40.9 reads
  // the last one.
  for (int i = 0; i < 41; ++i) {
    TelemetryRecord r;
    r.advanceAngle = static_cast<float>(i) + 0.25F;
    // Point 0 shows 55 rpm, point 40 shows 4055, which the speed label shows as 4050.
    r.engineSpeed = 100.0F * static_cast<float>(i) + 55;
    r.loadPoint = 1.5F;
    r.knockLevel = 7.6F;
    r.manifoldPressure = 99.9F;
    r.coolantTemperature = -12.25F;
    r.chargeValue = 5;
    r.supplyVoltage = 12.3F;
    r.acceleration = 3.7F;
    // Point 0 has timestamp 0, so its date label reads "0"; point i is at i seconds past 10:20, so
    // point 40 shows 20:40.
    r.timestamp = i == 0 ? 0 : toOleDate({2024, 5, 17, 10, 20, i, 0});
    // Only point 12 carries the error bit, for the lamp test.
    r.errorByte = i == 12 ? 0x01 : 0;
    rig.show(r);
  }
}

TEST(LiveReadout, HoverReadsThePointUnderTheMouse) {
  LiveRig rig;
  fillHistory(rig);
  rig.showChartPage();
  ASSERT_TRUE(rig.form.isActiveWindow());

  // Each label rounds in its own way: 7.6 reads as 7.0, 99.9 as 99, -12.25 as -12.3 and 3.7 as 3.
  rig.hoverAt(0.5);
  EXPECT_EQ(rig.text("UOZ_V"), decimals("0.25"));
  EXPECT_EQ(rig.text("RPM_V"), "50");  // trunc(5.5) × 10
  EXPECT_EQ(rig.text("DATE_V"), "0");
  EXPECT_EQ(rig.text("RAS_V"), decimals("1.5"));
  EXPECT_EQ(rig.text("DD_V"), decimals("7.0"));
  EXPECT_EQ(rig.text("PLR_V"), "99");
  EXPECT_EQ(rig.text("TMP_V"), decimals("-12.3"));
  EXPECT_EQ(rig.text("CRD_V"), "5");
  EXPECT_EQ(rig.text("NAP_V"), decimals("12.3"));
  EXPECT_EQ(rig.text("USK_V"), "3");

  rig.hoverAt(40.9);
  EXPECT_EQ(rig.text("UOZ_V"), decimals("40.25"));
  EXPECT_EQ(rig.text("RPM_V"), "4050");
  EXPECT_NE(rig.text("DATE_V"), "0");
  EXPECT_TRUE(rig.text("TIME_V").contains(QStringLiteral("20:40")));

  rig.hoverAt(0);  // exactly 0: nothing changes
  EXPECT_EQ(rig.text("UOZ_V"), decimals("40.25"));
}

TEST(LiveReadout, HoverShowsHistoricalLampsWithoutCounting) {
  LiveRig rig;
  fillHistory(rig);
  rig.showChartPage();
  // The counter is read before hovering, to show that lighting a lamp from history does not count
  // it again.
  const QString counted = rig.counter("ERR_LIM_UOZ_V");
  EXPECT_FALSE(rig.lit("ERR_LIM_UOZ"));
  // Point 12 lights the lamp and point 13 puts it out.
  rig.hoverAt(12.5);
  EXPECT_TRUE(rig.lit("ERR_LIM_UOZ"));
  EXPECT_EQ(rig.counter("ERR_LIM_UOZ_V"), counted);
  rig.hoverAt(13.5);
  EXPECT_FALSE(rig.lit("ERR_LIM_UOZ"));
}

TEST(LiveReadout, NothingHappensWhileTheWindowIsNotActive) {
  LiveRig rig;
  fillHistory(rig);
  rig.showChartPage();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.form.isActiveWindow(); }));
  rig.hoverAt(5.5);
  // "0" is the label's value before any hover, so the hover changed nothing.
  EXPECT_EQ(rig.text("UOZ_V"), "0");
}

// Columns of the chart's plot area drawn red from top to bottom: the cross-hair.
QList<int> redColumns(LiveRig& rig) {
  const QImage image = rig.form.GraphOnline->grab().toImage();
  const QRect plot = rig.form.GraphOnline->axisRect()->rect();
  QList<int> columns;
  for (int x = plot.left() + 1; x < plot.right(); ++x) {
    int red = 0;
    for (int y = plot.top() + 2; y < plot.bottom() - 1; ++y)
      red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
    if (red >= plot.height() - 5) columns.append(x);
  }
  return columns;
}

TEST(LiveCrossHair, OnlyWhileALogIsPausedAndAlwaysOneLine) {
  LiveRig rig;
  fillHistory(rig);
  rig.showChartPage();
  ASSERT_TRUE(rig.form.startPlayback(QStringLiteral(ZELT_TEST_DATA_DIR "/monitor/hundred_records.zfl")));
  rig.form.flushChart();
  // Pixel columns of points 10 and 20, used as two distinct hover positions.
  const int x1 = static_cast<int>(rig.form.GraphOnline->xAxis->coordToPixel(10.5));
  const int x2 = static_cast<int>(rig.form.GraphOnline->xAxis->coordToPixel(20.5));

  rig.hoverAtPixel(x1);  // playing, not paused
  EXPECT_FALSE(rig.form.crossHairX());
  EXPECT_TRUE(redColumns(rig).isEmpty());

  QTest::mouseDClick(rig.form.GraphOnline, Qt::LeftButton, Qt::NoModifier, QPoint(x1, 50));
  ASSERT_TRUE(rig.form.isPaused());
  EXPECT_TRUE(rig.form.PacketSlider->isEnabled());
  rig.hoverAtPixel(x1);
  rig.hoverAtPixel(x2);
  EXPECT_EQ(rig.form.crossHairX(), x2);
  // After hovering at x1 then x2, only the column at x2 is red, so each new line replaces the
  // previous one.
  EXPECT_EQ(redColumns(rig), QList<int>{x2});

  // Leaving the page takes it away.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(rig.form.Extras, &leave);
  EXPECT_FALSE(rig.form.crossHairX());
  EXPECT_TRUE(redColumns(rig).isEmpty());

  // A repaint of the chart removes it too.
  rig.hoverAtPixel(x1);
  ASSERT_TRUE(rig.form.crossHairX());
  rig.form.GraphOnline->replot();
  EXPECT_FALSE(rig.form.crossHairX());

  // Not with the 3D look.
  rig.form.Graph3D->click();
  rig.hoverAtPixel(x2);
  EXPECT_FALSE(rig.form.crossHairX());

  // A second double-click resumes playback; after StopAExecute nothing plays, and the double-click
  // no longer pauses.
  rig.form.GraphOnlineDblClick();
  EXPECT_FALSE(rig.form.isPaused());
  rig.form.StopAExecute();
  rig.form.GraphOnlineDblClick();  // nothing plays: nothing happens
  EXPECT_FALSE(rig.form.isPaused());
}

TEST(LiveChart, PointsAndDepth) {
  LiveRig rig;
  // Both an ordinary series and CH3_A start without point markers and switch to circles together.
  for (QCPGraph* g : {rig.form.series("UOZ_S"), rig.form.series("CH3_A")}) {
    EXPECT_EQ(g->scatterStyle().shape(), QCPScatterStyle::ssNone);
  }
  rig.form.ShowPoint->click();
  // The ShowPoint button and the ShowPointA action stay in step whichever of the two is used.
  EXPECT_TRUE(rig.form.ShowPointA->isChecked());
  for (QCPGraph* g : {rig.form.series("UOZ_S"), rig.form.series("CH3_A")}) {
    EXPECT_EQ(g->scatterStyle().shape(), QCPScatterStyle::ssCircle);
  }
  rig.form.ShowPointA->trigger();
  EXPECT_FALSE(rig.form.ShowPoint->isChecked());
  EXPECT_EQ(rig.form.series("RPM_S")->scatterStyle().shape(), QCPScatterStyle::ssNone);

  rig.showChartPage();
  rig.form.Graph3D->click();
  rig.form.flushChart();
  auto* front = dynamic_cast<DepthGraph*>(rig.form.series("UOZ_S"));
  auto* back = dynamic_cast<DepthGraph*>(rig.form.series("CRD_S"));
  ASSERT_TRUE(front && back);
  EXPECT_TRUE(front->depthOffset().isNull());
  // In the 3D look, the front series UOZ_S has no offset, while CRD_S is shifted right and up;
  // turning 3D off clears the shift.
  EXPECT_GT(back->depthOffset().x(), 0);
  EXPECT_LT(back->depthOffset().y(), 0);
  rig.form.Graph3D->click();
  rig.form.flushChart();
  EXPECT_TRUE(back->depthOffset().isNull());
}

TEST(LiveChart, SeriesTogglesWithTheirKeysAndThePopupOrder) {
  LiveRig rig;
  QStringList order;
  for (QAction* a : rig.form.PopupMenu->actions()) order << a->objectName();
  EXPECT_EQ(order,
            (QStringList{"NAP_G", "PLR_G", "RAS_G", "RPM_G", "DD_G", "TMP_G", "UOZ_G", "USK_G", "CRD_G"}));

  rig.showChartPage();
  // Ctrl+Alt+D hides only the DD series; pressure has its own Ctrl+Alt+P key, and the Debug series
  // stays hidden.
  QTest::keyClick(&rig.form, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(rig.form.toggle("DD_G")->isChecked());
  EXPECT_FALSE(rig.form.series("DD_S")->visible());
  EXPECT_TRUE(rig.form.series("PLR_S")->visible());  // the pressure toggle has a key of its own
  QTest::keyClick(&rig.form, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(rig.form.series("PLR_S")->visible());
  rig.form.toggle("PLR_G")->trigger();
  EXPECT_TRUE(rig.form.series("PLR_S")->visible());
  EXPECT_FALSE(rig.form.series("Debug")->visible());
  EXPECT_NE(rig.form.toggle("PLR_G")->shortcut(), rig.form.toggle("DD_G")->shortcut());
}

TEST(LiveChart, SeriesAndLabelsTakeTheDialColours) {
  LiveRig rig;
  // Series and value labels start in their dials' designed colours, for example RPM in (0, 128,
  // 128).
  EXPECT_EQ(rig.form.series("RPM_S")->pen().color(), QColor(0, 128, 128));
  EXPECT_EQ(rig.form.series("UOZ_S")->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(rig.form.series("CRD_S")->pen().color(), QColor(0, 255, 255));
  EXPECT_EQ(rig.form.valueLabel("TMP_V")->palette().color(QPalette::WindowText), QColor(128, 128, 0));
  EXPECT_EQ(rig.form.valueLabel("DATE_V")->palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

}  // namespace
}  // namespace zelt::test
