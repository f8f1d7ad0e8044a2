/*
 * Drives the log-analysis window through Qt Test. Synthetic drive logs are written to temporary
 * directories by driveLog and added to the window as one or two sets. They are analysed on a
 * worker thread, and the tests wait for that to end through the analysisFinished signal, with a
 * 20-second limit. The checks then read the window's grid, hover readout, run and comparison
 * tables, CSV export, and the visit-share bars it puts into the map editor, which visitBars finds.
 * openLogAnalysis hands back one shared window, so the tests close it at their end, and the map
 * bars follow whether that window is open.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "analysis/analysis_test_support.h"
#include "analysis/grid_report.h"
#include "maps/UOZForm_f.h"
#include "monitor/AnalysisForm_f.h"
#include "monitor/analysis_captions.h"
#include "monitor/OnlineForm_f.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

// A drive with GPS: 15 s at 3005 rpm on "Бензин 2", load curve 7, then from standstill to
// 110 km/h at 10 km/h a second, ten records a second.
QString driveLog(const QTemporaryDir& dir, const QString& name, double secondsTo100) {
  // The first 150 records, 0.1 s apart, make the 15 s of steady running; the readouts later show
  // them under "Бензин 2", the name the comment above gives for flagByte 2.
  std::vector<TelemetryRecord> records;
  for (int i = 0; i < 150; ++i) {
    auto r = runningRecord(0.1 * i, 3005, 7.5F, 25);
    r.flagByte = 2;
    records.push_back(r);
  }
  // Acceleration in km/h per second: 9 s to 100 gives about 11.1, 10 s gives exactly 10.
  const double rate = 100.0 / secondsTo100;
  // The bound is the number of 0.1 s steps needed to reach 110 km/h; for 10 s to 100 it is 110/10
  // × 10 = 110, so i runs 0..110, giving 111 records whose last speed is 110 km/h.
  for (int i = 0; i <= static_cast<int>(110 / rate * 10); ++i) {
    // Timestamps continue from 15 s, so the steady phase and the acceleration form one timeline in
    // the same file.
    auto r = runningRecord(15 + 0.1 * i, 2000, 16, 20);
    r.vehicleSpeed = static_cast<float>(rate * 0.1 * i);
    records.push_back(r);
  }
  const QString path = dir.filePath(name);
  writeLog(path.toStdString(), records);
  return path;
}

// Scans the map editor's plottables for the one named "VisitShare". It returns nullptr when none
// is there, which callers check with ASSERT_NE after casting to QCPBars.
QCPAbstractPlottable* visitBars(TUOZForm& form) {
  for (int i = 0; i < form.GraphUOZ->plottableCount(); ++i)
    if (form.GraphUOZ->plottable(i)->name() == QStringLiteral("VisitShare"))
      return form.GraphUOZ->plottable(i);
  return nullptr;
}

// Both the live window and the map window carry a LogAnalysisB button. After one has opened the
// window, a click on the other must leave openLogAnalysis returning the very same pointer, not a
// second window.
TEST(LogAnalysisWindow, OpensFromTheLiveAndTheMapWindowAsOneWindow) {
  TestApp app;
  auto* fromLive = app.context().OnlineForm->findChild<QPushButton*>(QStringLiteral("LogAnalysisB"));
  auto* fromMap = app.context().UOZForm->findChild<QPushButton*>(QStringLiteral("LogAnalysisB"));
  ASSERT_NE(fromLive, nullptr);
  ASSERT_NE(fromMap, nullptr);
  EXPECT_EQ(fromLive->text(), QStringLiteral("Анализ журналов"));
  fromLive->click();
  auto* window = openLogAnalysis(app.context());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Анализ журналов"));
  fromMap->click();
  EXPECT_EQ(openLogAnalysis(app.context()), window);
  window->close();
}

TEST(LogAnalysisWindow, AnalysesOffTheUiThreadAndShowsGridReadoutRunsAndTheMapBars) {
  TestApp app;
  QTemporaryDir dir;
  auto* window = openLogAnalysis(app.context());
  // The logs at 9 s and 9.5 s form the first set. The 10 s log, added with true, forms the other
  // set, which the comparison table sets against the first.
  window->addLogs(
      {driveLog(dir, QStringLiteral("after1.zfl"), 9), driveLog(dir, QStringLiteral("after2.zfl"), 9.5)});
  window->addLogs({driveLog(dir, QStringLiteral("before.zfl"), 10)}, true);
  QSignalSpy finished(window, &TAnalysisForm::analysisFinished);
  // The analysis runs off the UI thread. Right after the click, Analyze is disabled and Cancel
  // enabled, and both flip back only once analysisFinished arrives.
  window->Analyze->click();
  EXPECT_FALSE(window->Analyze->isEnabled());
  EXPECT_TRUE(window->Cancel->isEnabled());
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_TRUE(window->Analyze->isEnabled());
  EXPECT_FALSE(window->Cancel->isEnabled());
  EXPECT_EQ(window->Progress->value(), 100);
  ASSERT_NE(window->result(), nullptr);

  // The grid shows the characteristic the engine ran on most; the cell under the mouse is read
  // out in Russian.
  EXPECT_EQ(window->Grid->characteristic(), 2);
  // Characteristic 2, curve 7, point 15. The readout's count of 300 is 150 steady records from
  // each of the two first-set logs; the log added with true does not add to it.
  const CellIndex cell{2, 7, 15};  // 3005 rpm
  // Hovering the cell's centre must give the same text that cellReadout builds from the result's
  // grid for that cell.
  QTest::mouseMove(window->Grid, window->Grid->cellCentre(cell));
  EXPECT_EQ(window->GridReadout->text().toStdString(), cellReadout(window->result()->grid, cell));
  EXPECT_TRUE(window->GridReadout->text().startsWith(
      QStringLiteral("Бензин 2, Расход №7, 3005 об/мин: записей 300")));

  // A click selects that point in the map editor.
  TUOZForm& map = *app.context().UOZForm;
  // A left click on the cell pushes characteristic, curve number and point into the map editor.
  QTest::mouseClick(window->Grid, Qt::LeftButton, {}, window->Grid->cellCentre(cell));
  EXPECT_EQ(map.characteristic(), 2);
  EXPECT_EQ(map.RashNum->value(), 7);
  EXPECT_EQ(map.editor().selectedPoint(), 15);
  // The editor's curve carries the visit shares: all of this curve's time is at 3005 rpm.
  auto* bars = dynamic_cast<QCPBars*>(visitBars(map));
  ASSERT_NE(bars, nullptr);
  EXPECT_TRUE(bars->visible());
  double atPoint = 0;
  double elsewhere = 0;
  // Each bar's key is an rpm. The steady phase runs only at 3005 rpm, so all of the curve's share
  // must fall on that key and none on any other.
  for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
    (it->key == 3005 ? atPoint : elsewhere) += it->value;
  EXPECT_GT(atPoint, 0);
  EXPECT_EQ(elsewhere, 0);
  // Unchecking ShowOnMap hides the editor's bars at once, without a new analysis.
  window->ShowOnMap->setChecked(false);
  EXPECT_FALSE(bars->visible());

  // Runs of both sets and their comparison; the chart overlays the chosen kind's runs.
  EXPECT_EQ(window->Runs->rowCount(), 9);  // 0-60, 0-100, 60-100 in each of three logs
  // There is one row per run kind, and row 1 is 0-100. Column 1 holds 1, the run from the lone 10
  // s log, and column 4 holds 2, one run from each first-set log. The note in column 9 flags too
  // few runs for a verdict.
  ASSERT_EQ(window->Comparison->rowCount(), 3);
  EXPECT_EQ(window->Comparison->item(1, 0)->text(), QStringLiteral("0-100 км/ч"));
  EXPECT_EQ(window->Comparison->item(1, 1)->text(), QStringLiteral("1"));
  EXPECT_EQ(window->Comparison->item(1, 4)->text(), QStringLiteral("2"));
  EXPECT_TRUE(window->Comparison->item(1, 9)->text().contains(QStringLiteral("мало заездов")));
  window->Comparison->selectRow(1);
  // Selecting the 0-100 row overlays that run from every log: three graphs.
  EXPECT_EQ(window->RunChart->graphCount(), 3);

  // The grid goes out as CSV.
  const QString csv = dir.filePath(QStringLiteral("grid.csv"));
  // chooseCsvFile stands in for the save dialog, so the export writes straight to the temporary
  // path. The file must match cellGridCsv of the same grid byte for byte.
  window->chooseCsvFile = [&](QWidget*) { return csv; };
  window->ExportCsv->click();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), cellGridCsv(window->result()->grid));
  window->close();
}

// The large file keeps the worker busy long enough for Cancel to land. The analysis still ends
// with analysisFinished and leaves a result flagged cancelled, plus a status saying it was
// stopped.
TEST(LogAnalysisWindow, CancelStopsTheWorkAndSaysSo) {
  TestApp app;
  QTemporaryDir dir;
  // 200 MB of records, sparse on disk.
  const QString big = dir.filePath(QStringLiteral("big.zfl"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Seven header characters and a zero byte: the 8 added in the resize below.
    f.write(QByteArray("ZTFL008", 7) + QByteArray(1, '\0'));
    // resize pads with zeros without writing them, to 8 + 104 × 2,000,000 bytes, about 208 MB.
    f.resize(8 + 104LL * 2'000'000);
  }
  auto* window = openLogAnalysis(app.context());
  window->addLogs({big});
  QSignalSpy finished(window, &TAnalysisForm::analysisFinished);
  window->Analyze->click();
  // Cancel is clicked straight after Analyze, before the worker can get through the file.
  window->Cancel->click();
  ASSERT_TRUE(finished.wait(20000));
  ASSERT_NE(window->result(), nullptr);
  EXPECT_TRUE(window->result()->cancelled);
  EXPECT_TRUE(window->Status->text().startsWith(QStringLiteral("Анализ прерван")));
  EXPECT_TRUE(window->Analyze->isEnabled());
  window->close();
}

TEST(LogAnalysisWindow, WithoutLogsItAsksForOne) {
  TestApp app;
  auto* window = openLogAnalysis(app.context());
  // With no log listed, Analyze starts nothing and only sets the status asking for a log.
  window->Analyze->click();
  EXPECT_FALSE(window->running());
  EXPECT_EQ(window->Status->text(), QStringLiteral("Добавьте хотя бы один журнал."));
  window->close();
}

TEST(LogAnalysisWindow, OpensWithTheLogJustRecordedAndAnalysesIt) {
  TestApp app;
  QTemporaryDir dir;
  const QString recorded = dir.filePath(QStringLiteral("drive.zfl"));
  // Starting and then stopping a recording in the live window stores the file's path in the
  // context's lastRecordedLog.
  ASSERT_TRUE(app.context().OnlineForm->startRecording(recorded));
  app.context().OnlineForm->StopAExecute();
  EXPECT_EQ(app.context().lastRecordedLog, recorded);
  // The drive as it was recorded.
  app.context().lastRecordedLog = driveLog(dir, QStringLiteral("drive2.zfl"), 9);

  // Built directly rather than through openLogAnalysis, and deleted at the end.
  auto* window = new TAnalysisForm(app.context());
  // The spy must exist before offerRecordedLog, because that call itself starts the analysis, with
  // no click on Analyze.
  QSignalSpy finished(window, &TAnalysisForm::analysisFinished);
  window->offerRecordedLog();
  ASSERT_EQ(window->Logs->count(), 1);
  // The list item keeps the full path under Qt::UserRole; duplicates are detected against it on
  // the second offer.
  EXPECT_EQ(window->Logs->item(0)->data(Qt::UserRole).toString(), app.context().lastRecordedLog);
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_NE(window->result(), nullptr);
  window->offerRecordedLog();  // listed already: not twice
  EXPECT_EQ(window->Logs->count(), 1);
  delete window;
}

// Three 9 s logs are set against three 10 s logs, enough runs for a verdict. Since the first set
// reaches 100 sooner, the note says the side after the map change is faster.
TEST(LogAnalysisWindow, RunsAndComparisonSpeakRussianAndSayWhichSideIsFaster) {
  TestApp app;
  QTemporaryDir dir;
  auto* window = openLogAnalysis(app.context());
  window->addLogs({driveLog(dir, QStringLiteral("a1.zfl"), 9), driveLog(dir, QStringLiteral("a2.zfl"), 9),
                   driveLog(dir, QStringLiteral("a3.zfl"), 9)});
  window->addLogs({driveLog(dir, QStringLiteral("b1.zfl"), 10), driveLog(dir, QStringLiteral("b2.zfl"), 10),
                   driveLog(dir, QStringLiteral("b3.zfl"), 10)},
                  true);
  QSignalSpy finished(window, &TAnalysisForm::analysisFinished);
  window->Analyze->click();
  ASSERT_TRUE(finished.wait(20000));
  // The grid names its axes and shows what its colours mean: the time of the busiest cell at
  // the top of the scale, nothing at its foot.
  EXPECT_EQ(window->Grid->axisTitles(),
            (QStringList{QStringLiteral("Обороты, об/мин"), QStringLiteral("Расход")}));
  // Labels run from the top of the scale down: the busiest cell's time first, 0 at the foot.
  const QStringList legend = window->Grid->legendLabels();
  ASSERT_EQ(legend.size(), 2);
  EXPECT_GT(legend[0].toDouble(), 0);
  EXPECT_EQ(legend[1], QStringLiteral("0"));
  window->GridFigure->setCurrentIndex(4);  // the deviation from the map: below, on and above it
  // The deviation figure is signed, so its legend has three labels with 0 in the middle.
  EXPECT_EQ(window->Grid->legendLabels().size(), 3);
  EXPECT_EQ(window->Grid->legendLabels()[1], QStringLiteral("0"));
  // grab paints the widget offscreen, which runs the drawing code for titles and legend.
  window->Grid->grab();  // draws with its titles and legend

  // Column 2 of every run row carries a speed in the Russian unit, never an rpm label.
  for (int row = 0; row < window->Runs->rowCount(); ++row) {
    EXPECT_FALSE(window->Runs->item(row, 2)->text().contains(QStringLiteral("rpm")));
    EXPECT_TRUE(window->Runs->item(row, 2)->text().endsWith(QStringLiteral(" км/ч")));
  }
  ASSERT_GE(window->Comparison->rowCount(), 2);
  EXPECT_TRUE(
      window->Comparison->item(1, 9)->text().startsWith(QStringLiteral("после изменения карты быстрее на")))
      << window->Comparison->item(1, 9)->text().toStdString();
  // No cell may show a negative zero. A text fails only if it both starts with "-0" and parses to
  // zero, so "-0.5" passes.
  for (QTableWidget* table : {window->Runs, window->Comparison, window->Deviations})
    for (int row = 0; row < table->rowCount(); ++row)
      for (int column = 0; column < table->columnCount(); ++column)
        if (const QTableWidgetItem* item = table->item(row, column)) {
          EXPECT_FALSE(item->text().startsWith(QStringLiteral("-0")) && item->text().toDouble() == 0)
              << item->text().toStdString();
        }
  window->close();
}

TEST(LogAnalysisWindow, TheMapBarsAreGreySwitchFromTheMapWindowAndGoWithTheWindow) {
  TestApp app;
  QTemporaryDir dir;
  auto* window = openLogAnalysis(app.context());
  window->addLogs({driveLog(dir, QStringLiteral("a.zfl"), 9)});
  QSignalSpy finished(window, &TAnalysisForm::analysisFinished);
  window->Analyze->click();
  ASSERT_TRUE(finished.wait(20000));
  TUOZForm& map = *app.context().UOZForm;
  // Turns the map editor by hand to characteristic 2, curve 7, where the analysed steady phase
  // lies.
  map.showCharacteristic(2);
  map.RashNum->setValue(7);
  auto* bars = dynamic_cast<QCPBars*>(visitBars(map));
  ASSERT_NE(bars, nullptr);
  EXPECT_TRUE(bars->visible());
  EXPECT_EQ(bars->brush().color().hsvSaturation(), 0);  // grey: no curve and not the compared orange

  // The map window's HeatBarsA action and the analysis window's ShowOnMap box are kept in step.
  // Triggering the action flips both the bars and the box, and a second trigger restores both.
  auto* heat = map.findChild<QAction*>(QStringLiteral("HeatBarsA"));
  ASSERT_NE(heat, nullptr);
  EXPECT_TRUE(heat->isVisible());
  EXPECT_TRUE(map.PopupUOZ->actions().contains(heat));
  EXPECT_TRUE(heat->isChecked());
  heat->trigger();
  EXPECT_FALSE(bars->visible());
  EXPECT_FALSE(window->ShowOnMap->isChecked());
  heat->trigger();
  EXPECT_TRUE(bars->visible());
  EXPECT_TRUE(window->ShowOnMap->isChecked());

  window->close();
  // Closing the analysis window hides the bars and the action; reopening it through
  // openLogAnalysis shows both again.
  EXPECT_FALSE(bars->visible());
  EXPECT_FALSE(heat->isVisible());
  openLogAnalysis(app.context());
  EXPECT_TRUE(bars->visible());
  EXPECT_TRUE(heat->isVisible());
  window->close();
}

// The hover readout is rebuilt when the result or the shown characteristic changes, not only on
// mouse moves.
TEST(LogAnalysisWindow, TheReadoutFollowsAReanalysisAndTheChoiceOfTheIdleCurve) {
  TestApp app;
  QTemporaryDir dir;
  auto* window = openLogAnalysis(app.context());
  window->addLogs({driveLog(dir, QStringLiteral("one.zfl"), 9)});
  QSignalSpy finished(window, &TAnalysisForm::analysisFinished);
  window->Analyze->click();
  ASSERT_TRUE(finished.wait(20000));
  const CellIndex cell{2, 7, 15};  // 3005 rpm
  const QPoint place = window->Grid->cellCentre(cell);
  QTest::mouseMove(window->Grid, QPoint(2, 2));  // a move to where the mouse is is no move
  QTest::mouseMove(window->Grid, place);
  // With one log, the cell holds that log's 150 steady records.
  EXPECT_TRUE(window->GridReadout->text().contains(QStringLiteral("записей 150"))) << window->GridReadout->text().toStdString();

  // A second log and the analysis again, the mouse still: the readout is the new analysis's.
  window->addLogs({driveLog(dir, QStringLiteral("two.zfl"), 9)});
  // Re-analyses with the mouse unmoved. The readout must switch to the new result's count of 300
  // with no new move event.
  window->Analyze->click();
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_EQ(window->GridReadout->text().toStdString(), cellReadout(window->result()->grid, cell));
  EXPECT_TRUE(window->GridReadout->text().contains(QStringLiteral("записей 300")));

  // The idle curve under the mouse: the readout is about its cell there, not the fuel map's.
  window->GridCharacteristic->setCurrentIndex(4);
  ASSERT_EQ(window->Grid->characteristic(), kIdleCharacteristic);
  const auto idleCell = window->Grid->cellAt(place);
  ASSERT_TRUE(idleCell.has_value());
  EXPECT_EQ(window->Grid->hoveredCell(), idleCell);
  EXPECT_EQ(window->GridReadout->text().toStdString(), cellReadout(window->result()->grid, *idleCell));
  // Back on characteristic 2, the same point again reads out cell {2, 7, 15}.
  window->GridCharacteristic->setCurrentIndex(2);
  EXPECT_EQ(window->GridReadout->text().toStdString(), cellReadout(window->result()->grid, cell));

  // The mouse off the cells: the readout keeps the cell it showed until that cell leaves the
  // grid, then gives way to the hint.
  QTest::mouseMove(window->Grid, QPoint(2, 2));
  // Off the cells, the readout keeps the last cell as long as the shown grid contains it.
  EXPECT_EQ(window->GridReadout->text().toStdString(), cellReadout(window->result()->grid, cell));
  // The idle grid has no cell {2, 7, 15}, so the hint from analysis_text takes the readout's
  // place.
  window->GridCharacteristic->setCurrentIndex(4);
  EXPECT_EQ(window->GridReadout->text(), QString::fromUtf8(analysis_text::kGridHint));
  window->close();
}

// Switching tabs or the grid's characteristic must not resize the window or move the Pages widget
// or the grid, even with a long readout showing. The page cycle visits every page, then returns to
// pages 3 and 0 a second time.
TEST(LogAnalysisWindow, TabsKeepTheWindowAndTheGridInPlaceAndColumnsFitTheirTexts) {
  TestApp app;
  QTemporaryDir dir;
  auto* window = openLogAnalysis(app.context());
  window->addLogs({driveLog(dir, QStringLiteral("a.zfl"), 9), driveLog(dir, QStringLiteral("b.zfl"), 9.5)});
  window->addLogs({driveLog(dir, QStringLiteral("before-the-change.zfl"), 10)}, true);
  QSignalSpy finished(window, &TAnalysisForm::analysisFinished);
  window->Analyze->click();
  ASSERT_TRUE(finished.wait(20000));
  QTest::mouseMove(window->Grid, QPoint(2, 2));
  QTest::mouseMove(window->Grid, window->Grid->cellCentre({2, 7, 15}));  // a long readout
  // Lets pending layout events settle before the reference sizes are taken.
  QCoreApplication::processEvents();
  const QSize size = window->size();
  const QRect grid(window->Grid->mapTo(window, QPoint(0, 0)), window->Grid->size());
  const QRect pages = window->Pages->geometry();
  for (int page : {1, 2, 3, 0, 3, 0}) {
    window->Pages->setCurrentIndex(page);
    // Processes the layout after each switch, so a size change would show up before the
    // comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), size) << page;
    EXPECT_EQ(window->Pages->geometry(), pages) << page;
  }
  EXPECT_EQ(QRect(window->Grid->mapTo(window, QPoint(0, 0)), window->Grid->size()), grid);
  QTest::mouseMove(window->Grid, QPoint(2, 2));
  // Leaving the cells and then choosing the idle curve swaps the readout for the hint, another
  // text change that must not shift the layout.
  window->GridCharacteristic->setCurrentIndex(4);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), size);
  EXPECT_EQ(QRect(window->Grid->mapTo(window, QPoint(0, 0)), window->Grid->size()), grid);

  EXPECT_GT(window->Runs->rowCount(), 0);
  EXPECT_GT(window->Comparison->rowCount(), 0);
  // Every column shows its header and its texts whole; the last one also takes the rest of the
  // width.
  for (QTableWidget* table : {window->Deviations, window->Runs, window->Comparison}) {
    // Header titles are measured with the header's font metrics and cell texts with the table's;
    // each must be strictly narrower than its column.
    const QFontMetrics header = table->horizontalHeader()->fontMetrics();
    for (int column = 0; column < table->columnCount(); ++column) {
      const QString title = table->horizontalHeaderItem(column)->text();
      EXPECT_GT(table->columnWidth(column), header.horizontalAdvance(title))
          << table->objectName().toStdString() << " " << title.toStdString();
      for (int row = 0; row < table->rowCount(); ++row) {
        const QString text = table->item(row, column)->text();
        EXPECT_GT(table->columnWidth(column), table->fontMetrics().horizontalAdvance(text))
            << table->objectName().toStdString() << " " << text.toStdString();
      }
    }
  }
  window->close();
}

}  // namespace
}  // namespace zelt::test
