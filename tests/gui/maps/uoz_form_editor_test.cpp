/*
 * Exercises the map window's curve editor through its chart, actions, keys and controls. It covers
 * stepping points with and without an anchor, dragging, right-click anchor and menu handling, and
 * the menus, captions and shortcuts. It also covers the point read-out, neighbour curves, value
 * marks, the axis scale, dwell presets, the live marker and the display options. Tests act as a
 * user would, with mouse events sent to the chart, triggered actions or key clicks. They then
 * check both the calibration set and the graph drawn from it, since each edit has to reach both.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "maps/dwell_presets.h"
#include "maps_gui_support.h"
#include "shell/MainForm_f.h"

namespace zelt::test {
namespace {

class MapEditorWindow : public MapWindowTest {
 protected:
  // The value the chart's main graph holds for a point, to compare with the stored value.
  double shown(int point) const { return form->UOZ->data()->at(point)->value; }
  QPoint emptyArea() const {
    // A spot 6 pixels below the top middle of the plot area, which these tests use as a place off
    // the points.
    const QRect rect = form->GraphUOZ->axisRect()->rect();
    return rect.topLeft() + QPoint(rect.width() / 2, 6);
  }
};

TEST_F(MapEditorWindow, UpOnceWithAnAnchorMovesOnlyTheSelectedPointWhenTheRampIsBelowHalfAStep) {
  fillSlot(0, 20);
  form->refreshCurves();
  // Point 5 becomes the anchor through TempPointA, and then point 10 is selected.
  selectPoint(5);
  form->TempPointA->trigger();
  selectPoint(10);
  form->PointUpA->trigger();
  // The ramp from the anchor would give the points in between less than half a step, so only point
  // 10 changes.
  EXPECT_EQ(curves().value(0, 10), 20.5);
  EXPECT_EQ(shown(10), 20.5);
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(curves().value(0, i), 20.0) << i;
  EXPECT_TRUE(form->AnchorMarker->visible());
  EXPECT_EQ(form->AnchorMarker->data()->at(0)->key, 888.0);  // point 5 of the RPM grid
}

TEST_F(MapEditorWindow, FivePressesMoreRaiseTheRampBetweenAnchorAndSelection) {
  fillSlot(0, 20);
  form->refreshCurves();
  selectPoint(5);
  form->TempPointA->trigger();
  selectPoint(10);
  for (int k = 0; k < 6; ++k) form->PointUpA->trigger();
  // After six 0.5 presses point 10 is at 23, while points 6..9 rise in 0.5 steps up to 22; the
  // anchor at 5 and point 11 stay at 20.
  const double expected[] = {20, 20.5, 21, 21.5, 22, 23};  // points 5..10
  for (int i = 5; i <= 10; ++i) {
    EXPECT_EQ(curves().value(0, i), expected[i - 5]) << i;
    EXPECT_EQ(shown(i), expected[i - 5]) << i;
  }
  EXPECT_EQ(curves().value(0, 11), 20.0);
}

TEST_F(MapEditorWindow, AnchorAboveTheSelectionMovesFromTheSelectionToTheAnchor) {
  fillSlot(0, 20);
  form->refreshCurves();
  selectPoint(5);
  form->TempPointA->trigger();
  selectPoint(2);
  for (int k = 0; k < 6; ++k) form->PointUpA->trigger();
  // With the anchor above the selection, the ramp runs from point 2 at 23 down to the anchor at
  // 20; point 1 lies outside it and is untouched.
  EXPECT_EQ(curves().value(0, 1), 20.0);
  EXPECT_EQ(curves().value(0, 2), 23.0);
  EXPECT_EQ(curves().value(0, 3), 22.0);
  EXPECT_EQ(curves().value(0, 4), 21.0);
  EXPECT_EQ(curves().value(0, 5), 20.0);
}

TEST_F(MapEditorWindow, DragStopsAtYMaxAndIgnoresTheCursorBeyondHalfAStep) {
  fillSlot(0, 20);
  form->refreshCurves();
  const QPoint start = form->pointPosition(8);
  QCPAxis* y = form->GraphUOZ->yAxis;
  // Maps a value to the pixel row in the point's column, so a move puts the cursor on that value.
  auto at = [&](double value) { return QPoint(start.x(), static_cast<int>(y->coordToPixel(value))); };
  mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
  EXPECT_EQ(form->editor().selectedPoint(), 8);
  mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at(40.2));
  // 40.2 is taken as 40; dragged values snap to the nearest 0.5.
  EXPECT_EQ(curves().value(0, 8), 40.0);
  mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at(62));  // not taken
  EXPECT_EQ(curves().value(0, 8), 40.0);
  // 62 was more than half a step above the top, 60 here, and was ignored; 60.3 is within half a
  // step and stops at 60.
  mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at(60.3));
  EXPECT_EQ(curves().value(0, 8), 60.0);
  EXPECT_EQ(shown(8), 60.0);
  mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at(60.3));
  mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at(30));  // the drag has ended
  EXPECT_EQ(curves().value(0, 8), 60.0);
}

TEST_F(MapEditorWindow, RightClickSetsMovesAndClearsTheAnchorAndOpensTheMenuOnlyOffThePoints) {
  fillSlot(0, 20);
  form->refreshCurves();
  // With no anchor set, a right click off the points opens the menu.
  rightClick(emptyArea());
  EXPECT_TRUE(form->PopupUOZ->isVisible());
  form->PopupUOZ->hide();

  rightClick(form->pointPosition(6));
  EXPECT_EQ(form->editor().anchor(), 6);
  EXPECT_TRUE(form->AnchorMarker->visible());
  EXPECT_FALSE(form->PopupUOZ->isVisible());

  rightClick(form->pointPosition(6));  // the same point again: cleared, no menu
  EXPECT_FALSE(form->editor().anchor());
  EXPECT_FALSE(form->AnchorMarker->visible());
  EXPECT_FALSE(form->PopupUOZ->isVisible());

  // A right click on another point moves the anchor there.
  rightClick(form->pointPosition(3));
  EXPECT_EQ(form->editor().anchor(), 3);
  rightClick(emptyArea());  // off the points with an anchor: cleared and the menu
  EXPECT_FALSE(form->editor().anchor());
  EXPECT_TRUE(form->PopupUOZ->isVisible());
  form->PopupUOZ->hide();
}

TEST_F(MapEditorWindow, ContextMenuOffersTheActionsInItsOrder) {
  QStringList top;
  // The empty caption is the separator.
  for (QAction* a : form->PopupUOZ->actions()) top << a->text();
  EXPECT_EQ(top, (QStringList{"Показывать соседние расходы", "Показать значения на графике",
                              "Глобальное хранилище настроек", "Загрузить данные", "Сохранить данные",
                              "Показать УОЗ в реальном времени", "Просмотр журнала", "", "Отменить", "Повторить",
                              "История изменений", "Сравнить с…", "Восстановить из резервной копии"}));
  // Index 3 is "Загрузить данные"; its submenu holds the file action and a "Из блока" submenu.
  QMenu* load = form->PopupUOZ->actions()[3]->menu();
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->actions()[0], form->LoadDataFromFileA);
  QMenu* fromBlock = load->actions()[1]->menu();
  ASSERT_NE(fromBlock, nullptr);
  EXPECT_EQ(load->actions()[1]->text(), "Из блока");
  EXPECT_EQ(fromBlock->actions(), (QList<QAction*>{form->LoadTableFromBlockA, form->LoadParamsFromBlockA}));
  // Index 4, "Сохранить данные", holds the matching to-block submenu as its second entry.
  QMenu* toBlock = form->PopupUOZ->actions()[4]->menu()->actions()[1]->menu();
  ASSERT_NE(toBlock, nullptr);
  EXPECT_EQ(toBlock->actions(), (QList<QAction*>{form->SaveTableToBlockA, form->SaveParamsToBlockA}));
}

TEST_F(MapEditorWindow, ActionsCarryTheirCaptionsHintsAndShortcuts) {
  struct Case {
    QAction* action;
    const char* caption;
    const char* shortcut;
  };
  const Case cases[] = {
      {form->LogVisibleA, "Логарифмическая шкала", "Ctrl+Alt+G"},
      {form->ShowValueA, "Показать значения на графике", "Ctrl+Alt+V"},
      {form->UOZVisibleA, "Показать УОЗ в реальном времени", "Ctrl+Alt+A"},
      {form->ShowRashSosedA, "Показывать соседние расходы", "Ctrl+Alt+F"},
      {form->PointLeftA, "", "Left"},
      {form->PointRightA, "", "Right"},
      {form->PointUpA, "", "Up"},
      {form->PointDownA, "", "Down"},
      {form->TempPointA, "", "Space"},
      {form->RashUpA, "", "PgUp"},
      {form->RashDownA, "", "PgDown"},
      {form->LoadDataFromFileA, "Из файла", "Ctrl+Alt+L"},
      {form->SaveDataToFileA, "В файл", "Ctrl+Alt+Z"},
      {form->RepozitA, "Глобальное хранилище настроек", "Ctrl+Alt+I"},
      {form->LoadTableFromBlockA, "Загрузить калибровки", "Ctrl+Alt+B"},
      {form->SaveTableToBlockA, "Сохранить калибровки", "Ctrl+Alt+E"},
      {form->LoadParamsFromBlockA, "Загрузить параметры", "Ctrl+Alt+P"},
      {form->SaveParamsToBlockA, "Сохранить параметры", "Ctrl+Alt+W"},
  };
  // Shortcuts are compared as parsed sequences, so "PgUp" and "PgDown" match the Page Up and Page
  // Down keys.
  for (const Case& c : cases) {
    EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption)) << c.shortcut;
    EXPECT_EQ(c.action->shortcut(), QKeySequence::fromString(QString::fromLatin1(c.shortcut))) << c.shortcut;
  }
  EXPECT_EQ(form->LoadTableFromBlockA->toolTip(), "Загрузить калибровки из блока");
  EXPECT_EQ(form->SaveTableToBlockA->toolTip(), "Соханить калибровки в блок");
  EXPECT_EQ(form->LoadParamsFromBlockA->toolTip(), "Загрузить параметры из блока");
  EXPECT_EQ(form->SaveParamsToBlockA->toolTip(), "Сохранить параметры в блок");
  // The logarithmic scale starts ticked.
  EXPECT_TRUE(form->LogVisibleA->isChecked());
  EXPECT_EQ(form->windowTitle(), "Карты калибровок микропроцессорной системы Zelt");
}

TEST_F(MapEditorWindow, KeysReachTheEditorThroughTheWindowsShortcuts) {
  fillSlot(0, 20);
  form->refreshCurves();
  form->activateWindow();
  form->GraphUOZ->setFocus();
  // Window shortcuts fire only while the window is active, so the test waits for activation first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(form->GraphUOZ, Qt::Key_Right);
  QTest::keyClick(form->GraphUOZ, Qt::Key_Right);
  // Two Right presses move the selection from point 0 to point 2.
  EXPECT_EQ(form->editor().selectedPoint(), 2);
  QTest::keyClick(form->GraphUOZ, Qt::Key_Up);
  EXPECT_EQ(curves().value(0, 2), 20.5);
  QTest::keyClick(form->GraphUOZ, Qt::Key_Space);
  EXPECT_EQ(form->editor().anchor(), 2);
  // PgUp moves to load curve 2, shown 1-based in RashNum and its slider and as slot 1 in the
  // editor; of the two PgDown presses, the second stops at curve 1.
  QTest::keyClick(form->GraphUOZ, Qt::Key_PageUp);
  EXPECT_EQ(form->RashNum->value(), 2);
  EXPECT_EQ(form->RashNumTrack->value(), 2);
  EXPECT_EQ(form->editor().currentSlot(), 1);
  QTest::keyClick(form->GraphUOZ, Qt::Key_PageDown);
  QTest::keyClick(form->GraphUOZ, Qt::Key_PageDown);
  EXPECT_EQ(form->RashNum->value(), 1);
}

TEST_F(MapEditorWindow, PointReadOutShowsGridAndValue) {
  fillSlot(0, 20.5);
  form->refreshCurves();
  // At point 0 the read-out shows the RPM grid value 610 and the angle formatted with the locale.
  EXPECT_EQ(form->UOZPointData->text(),
            "Значения точки - Обороты(об/мин): 610   УОЗ(ПКВ): 20" + QLocale().decimalPoint() + "5");
  // Characteristic 7 switches the read-out and the axis labels to voltage and time.
  form->showCharacteristic(7);
  EXPECT_EQ(form->UOZPointData->text(), "Значения точки - Напряжение(mВ): 5000   Время(мс): 1");
  EXPECT_EQ(form->GraphUOZ->xAxis->label(), "Напряжение(mВ)");
  EXPECT_EQ(form->GraphUOZ->yAxis->label(), "Время(мс)");
}

// The read-out's text changes with every point; the window keeps its width whatever it says.
TEST_F(MapEditorWindow, TheReadOutNeverWidensTheWindow) {
  fillSlot(0, 45.5);
  // The window is first narrowed to its minimum hint, so a wider read-out would have to widen the
  // window or raise its hint.
  form->resize(form->minimumSizeHint().width(), form->height());
  QCoreApplication::processEvents();
  const int width = form->width();
  for (int c = 0; c < kCharacteristicCount; ++c) {
    form->showCharacteristic(c);
    for (int point : {0, 8, 15}) {
      selectPoint(point);
      QCoreApplication::processEvents();
      EXPECT_EQ(form->width(), width) << c << " " << point << " " << form->UOZPointData->text().toStdString();
      EXPECT_LE(form->minimumSizeHint().width(), width) << c << " " << point;
    }
  }
}

TEST_F(MapEditorWindow, ChangingToTemperatureMovesTheSelectionFromTwentyToFifteen) {
  // Point 20 exists on the default characteristic but not on the 16-point temperature one, so the
  // selection moves to its last point, 15.
  selectPoint(20);
  EXPECT_EQ(form->editor().selectedPoint(), 20);
  form->UOZNum->setCurrentIndex(6);
  EXPECT_EQ(form->editor().selectedPoint(), 15);
  EXPECT_EQ(form->UOZ->dataCount(), 16);
  EXPECT_TRUE(form->UOZPointData->text().contains("Температура(гр. С): 120"));
  // Temperature curves get a symmetric value range of -33..33 and no load-curve choice.
  EXPECT_EQ(form->GraphUOZ->yAxis->range().lower, -33.0);
  EXPECT_EQ(form->GraphUOZ->yAxis->range().upper, 33.0);
  EXPECT_FALSE(form->RashNum->isEnabled());
  EXPECT_FALSE(form->RashUpA->isEnabled());
}

TEST_F(MapEditorWindow, NeighboursOfTheFirstAndLastLoadCurveAreTheirOnlyNeighbourTwice) {
  fillSlot(1, 11);   // "Расход №2"
  fillSlot(14, 33);  // "Расход №15"
  fillSlot(2, 5);    // "Расход №3"
  // Turning neighbours on adds two neighbour graphs, drawn on a layer below the main graph.
  form->ShowRashSosedA->trigger();
  ASSERT_NE(form->UOZ_NEAR0, nullptr);
  ASSERT_NE(form->UOZ_NEAR1, nullptr);
  EXPECT_EQ(form->UOZ_NEAR0->name(), "UOZ_NEAR0");
  EXPECT_EQ(form->UOZ_NEAR0->layer()->index() < form->UOZ->layer()->index(), true);
  // On load curve 1 both neighbours show curve 2 (slot 1), its only neighbour.
  EXPECT_EQ(form->UOZ_NEAR0->data()->at(4)->value, 11.0);
  EXPECT_EQ(form->UOZ_NEAR1->data()->at(4)->value, 11.0);
  // On curve 16 both show curve 15 (slot 14); on curve 2 they show curve 3 and curve 1, which is
  // 0.
  form->RashNum->setValue(16);
  EXPECT_EQ(form->RashNumTrack->value(), 16);
  EXPECT_EQ(form->UOZ_NEAR0->data()->at(4)->value, 33.0);
  EXPECT_EQ(form->UOZ_NEAR1->data()->at(4)->value, 33.0);
  form->RashNum->setValue(2);
  EXPECT_EQ(form->UOZ_NEAR0->data()->at(4)->value, 5.0);
  EXPECT_EQ(form->UOZ_NEAR1->data()->at(4)->value, 0.0);
  form->ShowRashSosedA->trigger();
  EXPECT_EQ(form->UOZ_NEAR0, nullptr);
  // Turning neighbours off removes those graphs and leaves four.
  EXPECT_EQ(form->GraphUOZ->graphCount(), 4);
}

TEST_F(MapEditorWindow, ValueMarksShowWithTheirAction) {
  fillSlot(0, 12.5);
  form->ShowValueA->trigger();
  form->refreshCurves();
  int shownMarks = 0;
  for (int i = 0; i < form->GraphUOZ->itemCount(); ++i) {
    auto* text = qobject_cast<QCPItemText*>(form->GraphUOZ->item(i));
    if (text != nullptr && text->visible()) {
      ++shownMarks;
      EXPECT_EQ(text->text(), "12" + QLocale().decimalPoint() + "5");
    }
  }
  // One visible mark for each point of the shown curve, 27 here.
  EXPECT_EQ(shownMarks, 27);
  form->ShowValueA->trigger();
  for (int i = 0; i < form->GraphUOZ->itemCount(); ++i) EXPECT_FALSE(form->GraphUOZ->item(i)->visible());
}

TEST_F(MapEditorWindow, UntickedLogarithmicScaleComesBackWithTheNextChangeOfCharacteristic) {
  // Unticking the scale makes the x axis linear at once.
  form->LogVisibleA->trigger();
  EXPECT_FALSE(form->LogVisibleA->isChecked());
  EXPECT_EQ(form->GraphUOZ->xAxis->scaleType(), QCPAxis::stLinear);
  form->UOZNum->setCurrentIndex(2);
  // Changing to characteristic 2 brings back the logarithmic scale but leaves the action unticked;
  // characteristic 6 is linear over -32..122.
  EXPECT_EQ(form->GraphUOZ->xAxis->scaleType(), QCPAxis::stLogarithmic);
  EXPECT_FALSE(form->LogVisibleA->isChecked());
  form->UOZNum->setCurrentIndex(6);
  EXPECT_EQ(form->GraphUOZ->xAxis->scaleType(), QCPAxis::stLinear);
  EXPECT_EQ(form->GraphUOZ->xAxis->range().lower, -32.0);
  EXPECT_EQ(form->GraphUOZ->xAxis->range().upper, 122.0);
}

TEST_F(MapEditorWindow, DwellPresetsWriteTheCurveAndManualLeavesIt) {
  // The preset box is shown only on characteristic 7.
  EXPECT_FALSE(form->Nakopl->isVisibleTo(form));
  form->UOZNum->setCurrentIndex(7);
  EXPECT_TRUE(form->Nakopl->isVisibleTo(form));
  form->Nakopl->setCurrentIndex(1);
  // setCurrentIndex alone does not emit activated, which only user interaction sends, so the
  // signal is emitted by hand.
  Q_EMIT form->Nakopl->activated(1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(curves().value(kDwellSlot, i), kModuleDwellPreset[i]) << i;
  EXPECT_EQ(form->UOZ->data()->at(0)->value, 17.0);
  form->Nakopl->setCurrentIndex(2);
  Q_EMIT form->Nakopl->activated(2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(curves().value(kDwellSlot, i), kSwitchDwellPreset[i]) << i;
  // After an Up press on the preset curve, choosing manual (index 0) keeps the edited value
  // instead of writing a preset.
  form->PointUpA->trigger();
  form->Nakopl->setCurrentIndex(0);
  Q_EMIT form->Nakopl->activated(0);
  EXPECT_EQ(curves().value(kDwellSlot, 0), 30.5);
  form->UOZNum->setCurrentIndex(4);
  EXPECT_FALSE(form->Nakopl->isVisibleTo(form));
}

// Builds a telemetry record with a fixed speed and angle and the given mode byte, flag byte and
// load point.
TelemetryRecord record(int workMode, std::uint8_t flags, float load) {
  TelemetryRecord r;
  r.engineSpeed = 2441;
  r.advanceAngle = 18.5f;
  r.modeByte = static_cast<std::uint8_t>(workMode);
  r.flagByte = flags;
  r.loadPoint = load;
  return r;
}

TEST_F(MapEditorWindow, LiveMarkerFollowsTheCharacteristicInUseOnlyWhileTicked) {
  // With the live action unticked, a record neither changes the characteristic nor shows the
  // marker.
  form->showLiveMarker(record(2, 0, 3.5f));
  EXPECT_EQ(form->UOZNum->currentIndex(), 0);
  EXPECT_FALSE(form->LiveMarker->visible());

  form->UOZVisibleA->trigger();
  form->showLiveMarker(record(2, 0, 3.5f));  // idle
  EXPECT_EQ(form->UOZNum->currentIndex(), 5);
  EXPECT_EQ(form->editor().currentSlot(), kIdleSlot);
  EXPECT_EQ(form->RashNum->value(), 1);
  EXPECT_TRUE(form->LiveMarker->visible());
  ASSERT_EQ(form->LiveMarker->dataCount(), 1);
  EXPECT_EQ(form->LiveMarker->data()->at(0)->key, 2441.0);
  EXPECT_EQ(form->LiveMarker->data()->at(0)->value, 18.5);

  // Load point 7.9 is shown as load curve 7 (slot 32 + 6), so the fraction is dropped.
  form->showLiveMarker(record(3, 0x06, 7.9f));  // running on characteristic 2, load curve 7
  EXPECT_EQ(form->UOZNum->currentIndex(), 2);
  EXPECT_EQ(form->RashNum->value(), 7);
  EXPECT_EQ(form->RashNumTrack->value(), 7);
  EXPECT_EQ(form->editor().currentSlot(), 32 + 6);

  form->UOZVisibleA->trigger();
  // Once the action is unticked, records no longer change the characteristic and the marker is
  // hidden.
  form->showLiveMarker(record(1, 0, 1.0f));
  EXPECT_EQ(form->UOZNum->currentIndex(), 2);
  EXPECT_FALSE(form->LiveMarker->visible());
}

// A stream of hundreds of records a second must not draw the chart hundreds of times, nor at
// all while the window is hidden.
TEST_F(MapEditorWindow, LiveMarkerRedrawsAreCoalescedAndSkippedWhileHidden) {
  int replots = 0;
  // Counts every finished replot of the chart.
  QObject::connect(form->GraphUOZ, &QCustomPlot::afterReplot, [&] { ++replots; });
  form->UOZVisibleA->trigger();
  form->hide();
  form->showLiveMarker(record(2, 0, 3.5f));  // the idle characteristic comes up once
  // The wait lets any pending redraw pass before counting starts.
  QTest::qWait(50);
  replots = 0;
  for (int i = 0; i < 200; ++i) {
    form->showLiveMarker(record(2, 0, 3.5f));
    QCoreApplication::processEvents();
  }
  QTest::qWait(100);
  EXPECT_EQ(replots, 0);
  EXPECT_EQ(form->LiveMarker->dataCount(), 1);  // the data is current all the same

  form->show();
  // Showing the window brings a redraw within two seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return replots > 0; }, 2000));
  replots = 0;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 200; ++i) {
    form->showLiveMarker(record(2, 0, 3.5f));
    QCoreApplication::processEvents();
  }
  QTest::qWait(100);
  // At most one picture per 40 ms, and the last record drawn.
  EXPECT_GE(replots, 1);
  // At most one replot per 40 ms of elapsed time, with 2 extra allowed for timer edges.
  EXPECT_LE(replots, clock.elapsed() / 40 + 2);
}

TEST_F(MapEditorWindow, HiddenTopPointsAndTheAnalyzerComeFromTheOptions) {
  DisplayOptions options = app.context().options();
  // maxRpmVisibleIndex 3 leaves 24 RPM points shown and ends the x axis at 7813 + 200;
  // characteristic 4 then shows 18 points.
  options.maxRpmVisibleIndex = 3;
  app.context().setOptions(options);
  EXPECT_EQ(form->UOZ->dataCount(), 24);
  EXPECT_EQ(form->GraphUOZ->xAxis->range().upper, 7813.0 + 200);
  form->UOZNum->setCurrentIndex(4);
  EXPECT_EQ(form->UOZ->dataCount(), 18);
  EXPECT_TRUE(form->isEnabled());
  // The oscill option disables the whole window until it is turned off again.
  options.oscill = true;
  app.context().setOptions(options);
  EXPECT_FALSE(form->isEnabled());
  options.oscill = false;
  app.context().setOptions(options);
  EXPECT_TRUE(form->isEnabled());
}

TEST_F(MapEditorWindow, DrawingClampsTheShownCurveIntoItsLimits) {
  // Drawing the idle characteristic clamps the out-of-range values in storage as well as in the
  // graph: 50 becomes 35 and -2 becomes 0.
  curves().setValue(kIdleSlot, 3, 50);
  curves().setValue(kIdleSlot, 4, -2);
  form->showCharacteristic(5);
  EXPECT_EQ(curves().value(kIdleSlot, 3), 35.0);
  EXPECT_EQ(curves().value(kIdleSlot, 4), 0.0);
  EXPECT_EQ(form->UOZ->data()->at(3)->value, 35.0);
}

TEST_F(MapEditorWindow, RepositoryButtonRunsTheRepositoryAction) {
  int opened = 0;
  // openRepository is replaced, so the button and the action can be counted without opening
  // anything.
  form->openRepository = [&] { ++opened; };
  EXPECT_EQ(form->RepozitB->text(), "Интернет хранилище");
  EXPECT_EQ(form->AddData->text(), "Расшир.");
  form->RepozitB->click();
  form->RepozitA->trigger();
  EXPECT_EQ(opened, 2);
}

TEST_F(MapEditorWindow, ClosingHidesTheWindowAndClearsTheMainButtonsTag) {
  // Tag 2 of the main form is set, so the test can see the close clear it.
  app.context().Main->setTag(2, 1);
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(app.context().Main->tag(2), 0);
}

}  // namespace
}  // namespace zelt::test
