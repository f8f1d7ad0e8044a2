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
  std::vector<TelemetryRecord> records;
  for (int i = 0; i < 200; ++i) {
    const double t = 0.1 * i + (i >= 150 ? 30 : 0);
    auto r = runningRecord(t, i < 100 ? 3005 : 4000, 7.5F, i < 100 ? 25 : 31);
    r.flagByte = 2;
    r.vehicleSpeed = static_cast<float>(i);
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
  QDeadlineTimer deadline(20000);
  while (!done() && !deadline.hasExpired()) QTest::qWait(5);
  return done();
}

bool openAndWait(TLogViewForm& viewer, const QStringList& files) {
  bool finished = false;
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
  EXPECT_NEAR(viewer->viewEnd() - viewer->viewStart(), viewer->current()->duration(), 1e-6);
  QTest::qWait(1);
  QCPGraph* rpm = viewer->Chart->graph(0);
  ASSERT_GT(rpm->dataCount(), 10);
  // The gap leaves the line open.
  bool broken = false;
  for (auto it = rpm->data()->constBegin(); it != rpm->data()->constEnd(); ++it)
    broken |= std::isnan(it->value);
  EXPECT_TRUE(broken);

  viewer->ChannelBoxes[static_cast<std::size_t>(ViewChannel::VehicleSpeed)]->setChecked(true);
  EXPECT_EQ(viewer->Chart->axisRectCount(), 5);
  viewer->LampsBox->setChecked(false);
  EXPECT_EQ(viewer->Chart->axisRectCount(), 4);

  const double width = viewer->viewEnd() - viewer->viewStart();
  QTest::keyClick(viewer->Chart, Qt::Key_Up);
  EXPECT_NEAR(viewer->viewEnd() - viewer->viewStart(), width / 2, 1e-6);
  const double start = viewer->viewStart();
  QTest::keyClick(viewer->Chart, Qt::Key_Right);
  EXPECT_NEAR(viewer->viewStart() - start, width / 20, 1e-6);
  QTest::keyClick(viewer->Chart, Qt::Key_Home);
  EXPECT_NEAR(viewer->viewEnd() - viewer->viewStart(), width, 1e-6);
  viewer->close();
}

TEST(LogViewerWindow, CursorsShowValuesDifferencesAndTheMapsAdvanceAndLeadToTheMapEditor) {
  TestApp app;
  QTemporaryDir dir;
  const int slot = CalibrationSet::slotOf(2, 7);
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
  EXPECT_EQ(cell(0, 2), QStringLiteral("10.000"));  // seconds between them
  EXPECT_EQ(cell(3, 2), QStringLiteral("995"));
  EXPECT_EQ(cell(4, 2), QStringLiteral("6.0"));    // advance
  EXPECT_EQ(cell(8, 2), QStringLiteral("100.0"));  // speed
  EXPECT_EQ(cell(12, 0), QStringLiteral("12.5"));  // the map's advance beside the applied one
  EXPECT_EQ(cell(11, 1), QStringLiteral("1"));     // the label count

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
  const CellIndex cell{2, 7, nearestGridPoint(cellGridPoints(2), 4000)};
  viewer->showCellMoments(viewLog(dir, QStringLiteral("moments.zfl")), cell);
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
    f.write("shopping list");
  }
  ASSERT_TRUE(openAndWait(*viewer, {text}));
  EXPECT_EQ(viewer->Logs->count(), 0);
  EXPECT_TRUE(
      viewer->Status->text().contains(QStringLiteral("Формат данных не соответствует версии программы.")));

  const QString cut = viewLog(dir, QStringLiteral("cut.zfl"));
  {
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::Append));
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
