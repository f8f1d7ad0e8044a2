/*
 * Exercises the log viewer window: it opens as one shared window from the live window and the map
 * window's menu, reads logs on a worker thread, draws the chosen channels in stacked panes that
 * share one time axis, and zooms and pans by keys, wheel and drag within 5 % beyond each end of
 * the log. Clicks place two cursors on the nearest records, whose values and differences fill the
 * Values table and lead to the map editor. Every test uses a 200-record log whose times run 0 to
 * 14.9 s and then 45.0 to 49.9 s.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "analysis/analysis_test_support.h"
#include "maps/UOZForm_f.h"
#include "monitor/LogViewForm_f.h"
#include "monitor/OnlineForm_f.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

// 20 s at ten records a second on "Бензин 2", load curve 7: 3005 rpm for the first 10 s, then
// 4000 rpm; a label at 5 s and a gap of 30 s before the last 5 s.
QString viewLog(const QTemporaryDir& dir, const QString& name) {
  // Times are 0.1 s apart with 30 s added from record 150, so records 149 and 150 sit at 14.9 s
  // and 45.0 s and the log lasts 49.9 s.
  std::vector<TelemetryRecord> records;
  for (int i = 0; i < 200; ++i) {
    const double t = 0.1 * i + (i >= 150 ? 30 : 0);
    auto r = runningRecord(t, i < 100 ? 3005 : 4000, 7.5F, i < 100 ? 25 : 31);
    r.flagByte = 2;
    // Vehicle speed equals the index, so a speed difference between cursors is their index
    // difference.
    r.vehicleSpeed = static_cast<float>(i);
    // Records from 50 on carry one label.
    r.labelCount = i >= 50 ? 1 : 0;
    records.push_back(r);
  }
  const QString path = dir.filePath(name);
  writeLog(path.toStdString(), records);
  return path;
}

// Runs the event loop until `done` holds (the viewer reads logs on a worker thread).
template <typename Done>
bool waitFor(Done done) {
  // Gives up after 20 s; qWait keeps events flowing so the worker's results can arrive.
  QDeadlineTimer deadline(20000);
  while (!done() && !deadline.hasExpired()) QTest::qWait(5);
  // Checked once more so a condition met right at the deadline still counts.
  return done();
}

bool openAndWait(TLogViewForm& viewer, const QStringList& files) {
  bool finished = false;
  // The callback also runs for a refused file, so a failed open still finishes the wait.
  viewer.openLogs(files, [&] { finished = true; });
  return waitFor([&] { return finished; });
}

TEST(LogViewerWindow, OpensFromTheLiveWindowAndTheMapWindowsMenuAsOneWindow) {
  TestApp app;
  auto* fromLive = app.context().OnlineForm->findChild<QPushButton*>(QStringLiteral("LogViewB"));
  ASSERT_NE(fromLive, nullptr);
  fromLive->click();
  TLogViewForm* viewer = openLogViewer(app.context());
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Просмотр журнала"));
  QAction* fromMap = nullptr;
  for (QAction* a : app.context().UOZForm->PopupUOZ->actions())
    if (a->text() == QStringLiteral("Просмотр журнала")) fromMap = a;
  ASSERT_NE(fromMap, nullptr);
  fromMap->trigger();
  // Both entries lead to the same window.
  EXPECT_EQ(openLogViewer(app.context()), viewer);
  viewer->close();
}

TEST(LogViewerWindow, DrawsTheChosenChannelsStackedAndZoomsAndPansWithTheKeys) {
  TestApp app;
  QTemporaryDir dir;
  TLogViewForm* viewer = openLogViewer(app.context());
  viewer->resize(1200, 800);
  ASSERT_TRUE(openAndWait(*viewer, {viewLog(dir, QStringLiteral("drive.zfl"))}));
  ASSERT_NE(viewer->current(), nullptr);
  EXPECT_EQ(viewer->Logs->count(), 1);
  // Engine speed, advance, load point and the bands, each in a pane of its own.
  EXPECT_EQ(viewer->Chart->axisRectCount(), 4);
  // A newly opened log is shown whole.
  EXPECT_NEAR(viewer->viewEnd() - viewer->viewStart(), viewer->current()->duration(), 1e-6);
  // Lets the event loop run once before the graph's data is read.
  QTest::qWait(1);
  QCPGraph* rpm = viewer->Chart->graph(0);
  ASSERT_GT(rpm->dataCount(), 10);
  // The gap leaves the line open.
  bool broken = false;
  for (auto it = rpm->data()->constBegin(); it != rpm->data()->constEnd(); ++it)
    broken |= std::isnan(it->value);
  EXPECT_TRUE(broken);

  // Each checked channel adds a pane; unchecking LampsBox removes one.
  viewer->ChannelBoxes[static_cast<std::size_t>(ViewChannel::VehicleSpeed)]->setChecked(true);
  EXPECT_EQ(viewer->Chart->axisRectCount(), 5);
  viewer->LampsBox->setChecked(false);
  EXPECT_EQ(viewer->Chart->axisRectCount(), 4);

  const double width = viewer->viewEnd() - viewer->viewStart();
  // Up halves the width around the middle; Right then pans by a tenth of the new width, width / 20
  // of the old; Home shows the whole log again.
  QTest::keyClick(viewer->Chart, Qt::Key_Up);
  EXPECT_NEAR(viewer->viewEnd() - viewer->viewStart(), width / 2, 1e-6);
  const double start = viewer->viewStart();
  QTest::keyClick(viewer->Chart, Qt::Key_Right);
  EXPECT_NEAR(viewer->viewStart() - start, width / 20, 1e-6);
  QTest::keyClick(viewer->Chart, Qt::Key_Home);
  EXPECT_NEAR(viewer->viewEnd() - viewer->viewStart(), width, 1e-6);
  viewer->close();
}

// The viewer on the 20 s log, laid out, with the mouse sent to its charts as a window system
// would send it.
class LogViewerMouse : public ::testing::Test {
 protected:
  LogViewerMouse() {
    viewer = openLogViewer(app.context());
    viewer->resize(1200, 800);
    EXPECT_TRUE(openAndWait(*viewer, {viewLog(dir, QStringLiteral("mouse.zfl"))}));
    viewer->redrawNow();
  }
  ~LogViewerMouse() override { viewer->close(); }

  // The bottom axis of a pane carries its time range.
  QCPAxis* timeAxis(int pane) const { return viewer->Chart->axisRect(pane)->axis(QCPAxis::atBottom); }
  // The point of pane `pane` at time `t`, half-way up the pane.
  QPoint at(int pane, double t) const {
    const QRect r = viewer->Chart->axisRect(pane)->rect();
    // Rounded to a whole pixel, so tests compare against timeAt of the point rather than the exact
    // time.
    return {static_cast<int>(std::lround(timeAxis(pane)->coordToPixel(t))), r.center().y()};
  }
  // Pane 0's axis serves for every pane because all share one range.
  double timeAt(QPoint p) const { return timeAxis(0)->pixelToCoord(p.x()); }
  void wheel(QPoint p, int notches) {
    // One notch is 120 units of angle delta; positive notches zoom in.
    QWheelEvent e(QPointF(p), QPointF(viewer->Chart->mapToGlobal(p)), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer->Chart, &e);
    // Redraws at once so the axes hold the new range before the test reads them.
    viewer->redrawNow();
  }
  void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p) {
    QMouseEvent e(type, QPointF(p), QPointF(viewer->Chart->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewer->Chart, &e);
  }
  void drag(QPoint from, QPoint to) {
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    // Four moves between press and release, as a window system sends during a drag.
    for (int i = 1; i <= 4; ++i)
      mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + (to - from) * i / 4);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
    viewer->redrawNow();
  }
  void click(Qt::MouseButton button, QPoint p) {
    mouse(QEvent::MouseButtonPress, button, button, p);
    mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, p);
  }
  double width() const { return viewer->viewEnd() - viewer->viewStart(); }

  // The viewer is closed in the destructor's body, while the app and folder still exist.
  TestApp app;
  QTemporaryDir dir;
  TLogViewForm* viewer = nullptr;
};

TEST_F(LogViewerMouse, TheWheelZoomsAroundTheTimeUnderTheMouseInEveryPane) {
  struct Case {
    int pane;
    double t;
  };
  // Engine speed, load point and the bands; near the start, the middle and the end.
  for (const Case& c : {Case{0, 6.0}, Case{2, 25.0}, Case{3, 44.0}}) {
    SCOPED_TRACE(c.pane);
    viewer->setView(0, viewer->current()->duration());
    viewer->redrawNow();
    const QPoint p = at(c.pane, c.t);
    const double under = timeAt(p);
    const double whole = width();
    wheel(p, 1);
    // One notch shrinks the width to 0.8 of what it was, keeping the time under the pointer in
    // place.
    EXPECT_NEAR(width(), whole * 0.8, 1e-6);
    EXPECT_NEAR(timeAt(p), under, 1e-6);
    wheel(p, 3);
    // Three more notches make 0.8 to the fourth power of the whole.
    EXPECT_NEAR(width(), whole * std::pow(0.8, 4), 1e-6);
    EXPECT_NEAR(timeAt(p), under, 1e-6);
    // Every pane shows the same stretch of time.
    for (int pane = 1; pane < viewer->Chart->axisRectCount(); ++pane) {
      EXPECT_DOUBLE_EQ(timeAxis(pane)->range().lower, viewer->viewStart());
      EXPECT_DOUBLE_EQ(timeAxis(pane)->range().upper, viewer->viewEnd());
    }
    // Two notches back divide by 0.8 twice, leaving 0.8 squared.
    wheel(p, -2);
    EXPECT_NEAR(width(), whole * std::pow(0.8, 2), 1e-6);
    EXPECT_NEAR(timeAt(p), under, 1e-6);
  }
}

TEST_F(LogViewerMouse, AtTheNarrowestViewTheWheelKeepsTheTimeUnderTheMouse) {
  const QPoint p = at(0, 6.0);
  const double under = timeAt(p);
  // 0.8 to the 40th times 49.9 s would be under 0.01 s; the view stops at 0.05 s.
  wheel(p, 40);  // one turn far past the narrowest view
  EXPECT_NEAR(width(), 0.05, 1e-9);
  EXPECT_NEAR(timeAt(p), under, 1e-6);
  for (int i = 0; i < 5; ++i) wheel(p, 1);  // and notch by notch at the limit
  // Further notches at the limit change neither the width nor the time under the pointer.
  EXPECT_NEAR(width(), 0.05, 1e-9);
  EXPECT_NEAR(timeAt(p), under, 1e-6);
}

TEST_F(LogViewerMouse, ZoomingOutStopsAtTheWholeLog) {
  wheel(at(0, 40), -10);
  // Ten notches out would go far past; the view stops at 1.1 × 49.9 s, covering the whole log with
  // a margin at each end.
  EXPECT_NEAR(width(), viewer->current()->duration() * 1.1, 1e-6);
  EXPECT_LE(viewer->viewStart(), 0);
  EXPECT_GE(viewer->viewEnd(), viewer->current()->duration());
}

TEST_F(LogViewerMouse, ADragPansByTheDraggedDistanceAndPlacesNoCursor) {
  viewer->setView(20, 30);
  viewer->redrawNow();
  struct Case {
    double from;  // seconds after the start of the view
    double to;
  };
  // The time taken at the press ends up under the release, either way.
  for (const Case& c : {Case{2, 7}, Case{8, 1}, Case{5, 5.5}}) {
    // Points are taken relative to the current view, which moves after each drag.
    const QPoint from = at(0, viewer->viewStart() + c.from);
    const QPoint to = at(0, viewer->viewStart() + c.to);
    const double taken = timeAt(from);
    const double start = viewer->viewStart();
    drag(from, to);
    EXPECT_NEAR(timeAt(to), taken, 1e-6);
    EXPECT_NEAR(viewer->viewStart() - start, timeAt(from) - taken, 1e-6);
    // Panning keeps the 10 s width, and even the half-second drag counts as a drag, not a click.
    EXPECT_NEAR(width(), 10, 1e-6);
  }
  EXPECT_FALSE(viewer->cursorReading(0).has_value());
  EXPECT_FALSE(viewer->cursorReading(1).has_value());
}

TEST_F(LogViewerMouse, ADragStopsAtTheEndsOfTheLog) {
  viewer->setView(2, 12);
  viewer->redrawNow();
  // Dragging 7 s right would start the view at −5 s; it stops at −5 % of 49.9 s, about −2.5 s,
  // keeping the 10 s width.
  drag(at(0, 4), at(0, 11));  // would show from -5 s
  EXPECT_NEAR(viewer->viewStart(), -viewer->current()->duration() * 0.05, 1e-6);
  EXPECT_NEAR(width(), 10, 1e-6);
}

TEST_F(LogViewerMouse, AClickPutsCursorOneAndARightClickCursorTwoOnTheNearestRecord) {
  viewer->setView(0, 20);
  viewer->redrawNow();
  // 2.02 s is nearest record 20 at 2.0 s; a left click sets cursor one only.
  click(Qt::LeftButton, at(1, 2.02));
  ASSERT_TRUE(viewer->cursorReading(0).has_value());
  EXPECT_EQ(viewer->cursorReading(0)->index, 20);
  EXPECT_FALSE(viewer->cursorReading(1).has_value());
  click(Qt::RightButton, at(0, 12.04));
  ASSERT_TRUE(viewer->cursorReading(1).has_value());
  EXPECT_EQ(viewer->cursorReading(1)->index, 120);
  // Row 0, column 2 holds the time between the cursors: 12.0 − 2.0 = 10 s, written with a comma
  // decimal.
  EXPECT_EQ(viewer->Values->item(0, 2)->text(), QStringLiteral("10,000"));
  // A click moves a cursor that is already placed.
  click(Qt::LeftButton, at(3, 5.0));
  EXPECT_EQ(viewer->cursorReading(0)->index, 50);
  EXPECT_EQ(viewer->cursorReading(1)->index, 120);
  // A click in the 30 s gap takes the record nearest to it.
  viewer->setView(0, viewer->current()->duration());
  viewer->redrawNow();
  // 40 s lies in the gap: record 150 at 45.0 s is 5 s away, record 149 at 14.9 s is 25.1 s away.
  click(Qt::LeftButton, at(0, 40));
  EXPECT_EQ(viewer->cursorReading(0)->index, 150);
}

TEST_F(LogViewerMouse, TheKeysPanAndZoomAroundTheMiddleOfTheView) {
  struct Case {
    Qt::Key key;
    double start;
    double end;
  };
  // From a view of 20 to 30 s: the arrows pan by a tenth (1 s), PageUp and PageDown by 9 s, Up,
  // Plus and Equal halve and Down and Minus double the width around 25 s, and Home shows 0 to 49.9
  // s.
  const Case cases[] = {
      {Qt::Key_Left, 19, 29},       {Qt::Key_Right, 21, 31},  {Qt::Key_PageUp, 11, 21},
      {Qt::Key_PageDown, 29, 39},   {Qt::Key_Up, 22.5, 27.5}, {Qt::Key_Plus, 22.5, 27.5},
      {Qt::Key_Equal, 22.5, 27.5},  {Qt::Key_Down, 15, 35},   {Qt::Key_Minus, 15, 35},
      {Qt::Key_Home, 0, 19.9 + 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    viewer->setView(20, 30);
    QTest::keyClick(viewer->Chart, c.key);
    EXPECT_NEAR(viewer->viewStart(), c.start, 1e-6);
    EXPECT_NEAR(viewer->viewEnd(), c.end, 1e-6);
  }
}

TEST(LogViewerWindow, CursorsShowValuesDifferencesAndTheMapsAdvanceAndLeadToTheMapEditor) {
  TestApp app;
  QTemporaryDir dir;
  const int slot = CalibrationSet::slotOf(2, 7);
  // Every grid point of that slot gets 12.5, so the map's advance at a cursor reads 12.5 wherever
  // it falls.
  for (int p = 0; p < kGridPoints; ++p) app.context().map().calibration().setValue(slot, p, 12.5);
  TLogViewForm* viewer = openLogViewer(app.context());
  ASSERT_TRUE(openAndWait(*viewer, {viewLog(dir, QStringLiteral("cursor.zfl"))}));
  viewer->setCursor(0, 2.0);   // record 20
  viewer->setCursor(1, 12.0);  // record 120
  ASSERT_TRUE(viewer->cursorReading(0).has_value());
  EXPECT_EQ(viewer->cursorReading(0)->index, 20);
  EXPECT_EQ(viewer->cursorReading(1)->index, 120);
  auto cell = [&](int row, int col) { return viewer->Values->item(row, col)->text(); };
  EXPECT_EQ(cell(2, 0), QStringLiteral("20"));
  EXPECT_EQ(cell(3, 0), QStringLiteral("3005"));  // engine speed
  EXPECT_EQ(cell(3, 1), QStringLiteral("4000"));
  EXPECT_EQ(cell(0, 2), QStringLiteral("10,000"));  // seconds between them
  // 4000 − 3005 = 995 rpm.
  EXPECT_EQ(cell(3, 2), QStringLiteral("995"));
  EXPECT_EQ(cell(4, 2), QStringLiteral("6,0"));    // advance
  // Vehicle speed is the index: 120 − 20 = 100.
  EXPECT_EQ(cell(8, 2), QStringLiteral("100,0"));  // speed
  EXPECT_EQ(cell(12, 0), QStringLiteral("12,5"));  // the map's advance beside the applied one
  // Cursor two is at record 120, past the label carried from record 50.
  EXPECT_EQ(cell(11, 1), QStringLiteral("1"));     // the label count
  // The time of day in the column, the whole stamp in the tip.
  EXPECT_FALSE(cell(1, 0).contains(QLatin1Char('T'))) << cell(1, 0).toStdString();
  EXPECT_TRUE(viewer->Values->item(1, 0)->toolTip().endsWith(cell(1, 0)));

  // The map editor opens at characteristic 2, curve 7 and the grid point nearest cursor one's 3005
  // rpm.
  viewer->ShowOnMapB->click();
  TUOZForm& map = *app.context().UOZForm;
  EXPECT_EQ(map.characteristic(), 2);
  EXPECT_EQ(map.RashNum->value(), 7);
  EXPECT_EQ(map.editor().selectedPoint(), nearestGridPoint(cellGridPoints(2), 3005));
  viewer->close();
}

TEST(LogViewerWindow, ACellsMomentsAreMarkedAndShownOneAfterAnother) {
  TestApp app;
  QTemporaryDir dir;
  TLogViewForm* viewer = openLogViewer(app.context());
  // The log runs at 4000 rpm from record 100 on, so the cell's moments are records 100 to 199,
  // split into two runs by the gap.
  const CellIndex cell{2, 7, nearestGridPoint(cellGridPoints(2), 4000)};
  viewer->showCellMoments(viewLog(dir, QStringLiteral("moments.zfl")), cell);
  // The log is read on the worker thread; the test waits until NextMomentB is enabled.
  ASSERT_TRUE(waitFor([&] { return viewer->NextMomentB->isEnabled(); }));
  // Records 100-149 and, after the gap, 150-199.
  EXPECT_EQ(viewer->cursorReading(0)->index, 100);
  EXPECT_EQ(viewer->cursorReading(1)->index, 149);
  viewer->NextMomentB->click();
  EXPECT_EQ(viewer->cursorReading(0)->index, 150);
  EXPECT_EQ(viewer->cursorReading(1)->index, 199);
  viewer->close();
}

TEST(LogViewerWindow, ANonLogIsRefusedWithTheReasonAndACutLogOpensWithANote) {
  TestApp app;
  QTemporaryDir dir;
  TLogViewForm* viewer = openLogViewer(app.context());
  const QString text = dir.filePath(QStringLiteral("notes.zfl"));
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A text file with the log extension.
    f.write("shopping list");
  }
  // The wait still finishes; the refusal shows only in the status text.
  ASSERT_TRUE(openAndWait(*viewer, {text}));
  EXPECT_EQ(viewer->Logs->count(), 0);
  EXPECT_TRUE(
      viewer->Status->text().contains(QStringLiteral("Формат данных не соответствует версии программы.")));

  const QString cut = viewLog(dir, QStringLiteral("cut.zfl"));
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // 30 extra bytes that make no whole record: the 200 records still open, and Notes reports the
    // 30 bytes.
    f.write(QByteArray(30, '\x01'));
  }
  ASSERT_TRUE(openAndWait(*viewer, {cut}));
  EXPECT_EQ(viewer->Logs->count(), 1);
  EXPECT_EQ(viewer->current()->recordCount(), 200);
  EXPECT_FALSE(viewer->Notes->isHidden());
  EXPECT_TRUE(viewer->Notes->text().contains(QStringLiteral("30 байт")));
  viewer->close();
}

}  // namespace
}  // namespace zelt::test
