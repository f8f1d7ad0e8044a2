// The result pages of the analysis window: the grid, the deviations from the map, the runs and
// the comparison with its chart.
#include <qcustomplot.h>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

#include "AnalysisForm_f.h"
#include "analysis/grid_report.h"
#include "analysis/run_comparison.h"
#include "analysis_captions.h"

namespace zelt {
namespace {

// Each column as wide as the wider of its header and its texts, once the table is filled.
void fitColumns(QTableWidget* table) {
  // Must follow the filling: columns are measured on the texts present at the call.
  table->resizeColumnsToContents();
}

QString tr8(const char* text) {
  return QString::fromUtf8(text);
}

QTableWidgetItem* textItem(const QString& text) {
  return new QTableWidgetItem(text);
}

// A number with `decimals` places; one that rounds to nothing has no minus sign ("0.0", never
// "-0.0").
QString fixed(double value, int decimals) {
  // Rule checked here: after the minus sign, the text must be all zeros apart from one decimal
  // point. Example: "-0.0" has 4 characters and 2 zeros, and 4-1-1 = 2, so the sign goes. "-10.0"
  // has 2 zeros against 3, so it stays. With 0 decimals, "-0" matches 1 = 2-1-0.
  QString text = QString::number(value, 'f', decimals);
  if (text.startsWith(QLatin1Char('-')) &&
      text.count(QLatin1Char('0')) == text.size() - 1 - (decimals > 0 ? 1 : 0)) {
    text.remove(0, 1);
  }
  return text;
}

QTableWidgetItem* numberItem(double value, int decimals) {
  auto* item = new QTableWidgetItem(fixed(value, decimals));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// A missing value shows as a dash. With signedValue, positive results get a '+': 0.013 gives
// "+0.01", while 0.004 gives "0.00" with no sign, and -0.004 also gives "0.00" because fixed
// removes the minus.
QString optionalSeconds(const std::optional<double>& v, bool signedValue = false) {
  if (!v) return QStringLiteral("—");
  const QString text = fixed(*v, 2);
  return (signedValue && *v > 0 && text != QStringLiteral("0.00") ? QStringLiteral("+") : QString()) + text;
}

// Colours of the overlaid runs: blues after the change, reds before it.
QColor runColour(bool before, int n) {
  static const QColor after[] = {QColor(20, 70, 200), QColor(40, 140, 230), QColor(0, 170, 170),
                                 QColor(90, 90, 220)};
  static const QColor earlier[] = {QColor(200, 40, 30), QColor(230, 120, 30), QColor(160, 60, 120),
                                   QColor(150, 110, 60)};
  // Four colours per side, cycled: the fifth run of a side reuses the first colour.
  return before ? earlier[n % 4] : after[n % 4];
}

}  // namespace

// Expects both m_after and m_before to be set; it dereferences both. It writes the status line,
// then refreshes the grid, readout and all three tables, and redraws the chart.
void TAnalysisForm::showResults() {
  const auto& result = *m_after;
  const auto& grid = result.grid;
  QString status = result.cancelled ? tr8(analysis_text::kCancelled) + QLatin1Char(' ') : QString();
  status += tr8(analysis_text::kDone)
                .arg(grid.totalRecords())
                .arg(grid.totalSeconds(), 0, 'f', 1)
                .arg(result.runs.size() + m_before->runs.size());
  status += QLatin1Char(' ') + tr8(analysis_text::kApart)
                                   .arg(grid.stopped.seconds, 0, 'f', 1)
                                   .arg(grid.cranking.seconds, 0, 'f', 1)
                                   .arg(grid.other.seconds, 0, 'f', 1);
  // Any log that reported an error adds its own line to the status, from either set.
  for (const AnalysisResult* r : {&result, static_cast<const AnalysisResult*>(m_before.get())})
    for (const auto& log : r->logs)
      if (!log.error.empty())
        status +=
            QLatin1Char('\n') + tr8(analysis_text::kLogError)
                                    .arg(QString::fromStdString(log.path), QString::fromStdString(log.error));
  Status->setText(status);

  Grid->setGrid(m_grid);
  // Start on the characteristic where the engine spent most time.
  int best = GridCharacteristic->currentIndex();
  // Starting at -1 means the first non-idle characteristic wins even when no time was recorded at
  // all. The 1e-9 margin keeps the earlier entry on a tie. The idle characteristic is never chosen
  // here.
  double most = -1;
  for (int i = 0; i < GridCharacteristic->count(); ++i) {
    const int c = GridCharacteristic->itemData(i).toInt();
    double seconds = 0;
    for (int lc = 1; lc <= cellGridCurves(c); ++lc)
      for (std::size_t pt = 0; pt < cellGridPoints(c).size(); ++pt)
        seconds += grid.at(c, lc, static_cast<int>(pt)).seconds;
    if (seconds > most + 1e-9 && c != kIdleCharacteristic) {
      most = seconds;
      best = i;
    }
  }
  GridCharacteristic->setCurrentIndex(best);
  // Set explicitly, since setCurrentIndex emits nothing when the index is already the best one.
  Grid->setCharacteristic(GridCharacteristic->currentData().toInt());
  // The cell read out keeps its place; its figures are this analysis's.
  if (const auto hovered = Grid->hoveredCell()) m_readoutCell = hovered;
  showReadout();
  fillDeviations();
  fillRuns();
  fillComparison();
  drawRunChart();
}

void TAnalysisForm::fillDeviations() {
  Deviations->setRowCount(0);
  // Without a grid the table stays empty.
  if (!m_grid) return;
  const auto cells = deviatingCells(*m_grid, Tolerance->value());
  Deviations->setRowCount(static_cast<int>(cells.size()));
  for (int row = 0; row < static_cast<int>(cells.size()); ++row) {
    const auto& d = cells[static_cast<std::size_t>(row)];
    // The rpm column is looked up from the point index in the characteristic's rpm points.
    const double rpm = cellGridPoints(d.cell.characteristic)[static_cast<std::size_t>(d.cell.point)];
    auto* name = textItem(QString::fromStdString(characteristicName(d.cell.characteristic)));
    // Read back by the double-click handler to select this cell on the map.
    name->setData(Qt::UserRole, QVariantList{d.cell.characteristic, d.cell.loadCurve, d.cell.point});
    Deviations->setItem(row, 0, name);
    Deviations->setItem(row, 1, numberItem(d.cell.loadCurve, 0));
    Deviations->setItem(row, 2, numberItem(rpm, 0));
    Deviations->setItem(row, 3, numberItem(static_cast<double>(d.stats.records), 0));
    Deviations->setItem(row, 4, numberItem(d.stats.seconds, 2));
    Deviations->setItem(row, 5, numberItem(d.stats.meanAdvance(), 1));
    Deviations->setItem(row, 6, numberItem(d.stats.meanMapValue(), 1));
    Deviations->setItem(row, 7, numberItem(d.stats.meanDeviation(), 1));
    Deviations->setItem(row, 8, numberItem(d.stats.meanCoolant(), 0));
  }
  fitColumns(Deviations);
}

void TAnalysisForm::fillRuns() {
  // Main runs are listed first, then the runs before the change; every run becomes one row.
  Runs->setRowCount(0);
  int row = 0;
  for (int set = 0; set < 2; ++set) {
    const AnalysisResult& r = set == 0 ? *m_after : *m_before;
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
      const auto& run = r.runs[i];
      Runs->insertRow(row);
      auto* which = textItem(tr8(set == 0 ? analysis_text::kAfter : analysis_text::kBefore));
      // {set, run index} lets the double click and the chart find the run again in m_after or
      // m_before.
      which->setData(Qt::UserRole, QVariantList{set, static_cast<int>(i)});
      Runs->setItem(row, 0, which);
      Runs->setItem(
          row, 1,
          textItem(
              QFileInfo(QString::fromStdString(r.logs[static_cast<std::size_t>(run.log)].path)).fileName()));
      Runs->setItem(row, 2, textItem(QString::fromStdString(run.kind.caption())));
      Runs->setItem(row, 3, numberItem(run.seconds, 2));
      // The record range is shown as "first..last", for example "1200..1385".
      Runs->setItem(row, 4, textItem(QStringLiteral("%1..%2").arg(run.firstRecord).arg(run.lastRecord)));
      Runs->setItem(row, 5, numberItem(run.meanAdvance, 1));
      Runs->setItem(row, 6, numberItem(run.meanCoolant, 0));
      Runs->setItem(row, 7, numberItem(run.meanSupplyVoltage, 1));
      ++row;
    }
  }
  fitColumns(Runs);
}

void TAnalysisForm::fillComparison() {
  // The before runs are passed first and the after runs second; the rows and their order come from
  // compareRuns.
  const auto rows = compareRuns(m_before->runs, m_after->runs);
  Comparison->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    auto* kind = textItem(QString::fromStdString(r.kind.caption()));
    // The run kind is stored as {source, from, to}; drawRunChart rebuilds a RunKind from it to
    // find matching runs.
    kind->setData(Qt::UserRole, QVariantList{static_cast<int>(r.kind.source), r.kind.from, r.kind.to});
    Comparison->setItem(i, 0, kind);
    Comparison->setItem(i, 1, numberItem(static_cast<double>(r.beforeCount), 0));
    Comparison->setItem(i, 2, textItem(optionalSeconds(r.beforeBest)));
    Comparison->setItem(i, 3, textItem(optionalSeconds(r.beforeMedian)));
    Comparison->setItem(i, 4, numberItem(static_cast<double>(r.afterCount), 0));
    Comparison->setItem(i, 5, textItem(optionalSeconds(r.afterBest)));
    Comparison->setItem(i, 6, textItem(optionalSeconds(r.afterMedian)));
    Comparison->setItem(i, 7, textItem(optionalSeconds(r.bestDifference, true)));
    Comparison->setItem(i, 8, textItem(optionalSeconds(r.medianDifference, true)));
    auto* verdict = textItem(QString::fromStdString(comparisonVerdict(r)));
    // Verdicts without enough runs behind them are drawn in orange-brown.
    if (!r.enough) verdict->setForeground(QColor(170, 60, 0));
    Comparison->setItem(i, 9, verdict);
  }
  fitColumns(Comparison);
  // Selecting the first row fires itemSelectionChanged, which redraws the chart for that kind.
  if (!rows.empty()) Comparison->selectRow(0);
}

void TAnalysisForm::drawRunChart() {
  // Graphs are removed each time; the chart always shows only the current choice.
  RunChart->clearGraphs();
  if (!m_after) {
    RunChart->replot();
    return;
  }
  struct Chosen {
    bool before;
    const AccelerationRun* run;
    QString log;
  };
  std::vector<Chosen> chosen;
  auto logName = [](const AnalysisResult& r, const AccelerationRun& run) {
    return QFileInfo(QString::fromStdString(r.logs[static_cast<std::size_t>(run.log)].path)).fileName();
  };
  // The runs picked on the runs page; otherwise the five best of each side of the kind picked
  // in the comparison.
  for (const auto* item : Runs->selectedItems()) {
    // Rows are selected whole, so taking column 0 only gives one entry per selected row.
    if (item->column() != 0) continue;
    const auto v = item->data(Qt::UserRole).toList();
    const AnalysisResult& r = v[0].toInt() == 0 ? *m_after : *m_before;
    const auto& run = r.runs[static_cast<std::size_t>(v[1].toInt())];
    chosen.push_back({v[0].toInt() == 1, &run, logName(r, run)});
  }
  if (chosen.empty() && !Comparison->selectedItems().isEmpty()) {
    const auto v =
        Comparison->item(Comparison->selectedItems().front()->row(), 0)->data(Qt::UserRole).toList();
    const RunKind kind{static_cast<RunSource>(v[0].toInt()), v[1].toDouble(), v[2].toDouble()};
    for (int set = 0; set < 2; ++set) {
      const AnalysisResult& r = set == 0 ? *m_after : *m_before;
      std::vector<const AccelerationRun*> runs;
      for (const auto& run : r.runs)
        if (run.kind == kind) runs.push_back(&run);
      // Sorted by duration, shortest first; keeping the first five keeps the fastest of each side.
      std::sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->seconds < b->seconds; });
      if (runs.size() > 5) runs.resize(5);
      for (const auto* run : runs) chosen.push_back({set == 1, run, logName(r, *run)});
    }
  }
  // Separate colour counters for after (index 0) and before (index 1), so each side cycles through
  // its own palette.
  int n[2] = {0, 0};
  bool rpm = false;
  for (const auto& c : chosen) {
    auto* graph = RunChart->addGraph();
    QVector<double> x;
    QVector<double> y;
    for (const auto& p : c.run->trace) {
      x.push_back(p.seconds);
      y.push_back(p.value);
    }
    // The trace is handed over as already sorted by time.
    graph->setData(x, y, true);
    graph->setPen(QPen(runColour(c.before, n[c.before ? 1 : 0]++), 2));
    // The legend entry reads like "After: log.csv, 4.37 s", using the texts for the side and for
    // seconds.
    graph->setName(QStringLiteral("%1: %2, %3 %4")
                       .arg(tr8(c.before ? analysis_text::kBefore : analysis_text::kAfter), c.log)
                       .arg(c.run->seconds, 0, 'f', 2)
                       .arg(tr8(analysis_text::kSeconds)));
    // The y-axis label follows the source of the last run drawn; with nothing drawn it is the
    // speed label.
    rpm = c.run->kind.source == RunSource::EngineSpeed;
  }
  RunChart->yAxis->setLabel(tr8(rpm ? analysis_text::kRpmAxis : analysis_text::kSpeedAxis));
  RunChart->rescaleAxes();
  RunChart->replot();
}

void TAnalysisForm::saveScreenshots(const QString& folder) {
  const char* names[] = {"TAnalysisForm-Grid", "TAnalysisForm-Deviations", "TAnalysisForm-Runs",
                         "TAnalysisForm-Comparison"};
  const int current = Pages->currentIndex();
  // The four file names map to the pages by index; pages beyond four are not saved.
  for (int i = 0; i < Pages->count() && i < 4; ++i) {
    Pages->setCurrentIndex(i);
    if (i == 0 && m_grid) {
      // Read out a driven cell, as the mouse over it would.
      const auto cells = m_grid->visitedCells();
      const CellIndex* most = nullptr;
      // Takes the visited cell with the most seconds on the characteristic shown; on a tie, the
      // first one found is kept.
      for (const auto& c : cells)
        if (c.characteristic == Grid->characteristic() &&
            (most == nullptr || m_grid->at(c).seconds > m_grid->at(*most).seconds))
          most = &c;
      if (most != nullptr) GridReadout->setText(QString::fromStdString(cellReadout(*m_grid, *most)));
    }
    // grab() captures the whole window, so every picture includes the lists and status above the
    // page.
    grab().save(QDir(folder).filePath(QString::fromUtf8(names[i]) + QStringLiteral(".png")));
  }
  // Returns to the page the user had open.
  Pages->setCurrentIndex(current);
}

}  // namespace zelt
