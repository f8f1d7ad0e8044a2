/*
 * Shows telemetry logs as time charts with two cursors and a value table. Logs are opened one at a
 * time from a queue: startNext hands the first path to a worker thread, and the worker posts
 * takeOpened back to the UI thread. takeOpened joins the worker, adds and shows the log, turns any
 * cell stretches into moments, and then starts the next job. Callbacks passed to openLogs run only
 * once the queue is empty, which is how showRecords acts on a log that may still be loading. The
 * visible range m_x0..m_x1 is shared by all panes and changes only through setView. A
 * zero-interval single-shot timer merges repeated changes into one refresh.
 */
#include "LogViewForm_f.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "log_view_captions.h"
#include "maps/UOZForm_f.h"
#include "monitor/log_csv.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "text/log_view_texts.h"
#include "widgets/file_dialogs.h"

namespace zelt {

namespace {
// A number as the program shows numbers: fixed decimals with the Russian decimal comma.
QString localNumber(double value, int decimals) {
  // The number is formatted with '.', then the current locale's decimal point replaces it. For
  // example, 3.14159 with 2 decimals gives "3.14", or "3,14" in a locale that uses a comma.
  QString text = QString::number(value, 'f', decimals);
  const QString point = QLocale().decimalPoint();
  if (point != QStringLiteral(".")) text.replace(QLatin1Char('.'), point);
  return text;
}
}  // namespace
namespace {

QString tr8(const char* text) {
  return QString::fromUtf8(text);
}
QString sv(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The shortest stretch of time the charts zoom in to.
constexpr double kNarrowestView = 0.05;

}  // namespace

// A log read by the worker, handed to the window on the UI thread.
struct TLogViewForm::Opened {
  // The path without any cell suffix; also used to match against logs already open.
  QString path;
  // Set when the path is already in m_logs: the worker then skips reading the file and only looks
  // for the cell's stretches.
  bool alreadyOpen = false;
  // Null when the file was not read, either because it was already open or because opening failed;
  // in the second case error holds the reason.
  std::unique_ptr<LogOverview> log;
  std::string error;
  std::optional<CellIndex> cell;
  // Record stretches where the log was in the requested cell; empty if there is no cell or the
  // search failed.
  std::vector<RecordSpan> spans;
};

TLogViewForm::TLogViewForm(AppContext& app, QWidget* parent) : QWidget(parent, Qt::Window), m_app(app) {
  setObjectName(QStringLiteral("TLogViewForm"));
  setWindowTitle(sv(kLogViewWindowTitle));
  chooseLogs = [](QWidget* parent) {
    return openFileNames(parent, tr8(log_view_text::kOpenDialogTitle), QString(),
                         tr8(log_view_text::kLogFilter));
  };
  // Zero-interval single shot: any number of setView calls in one pass of the event loop lead to a
  // single refresh.
  m_refresh.setSingleShot(true);
  m_refresh.setInterval(0);
  connect(&m_refresh, &QTimer::timeout, this, [this] { refresh(); });
  buildControls();
  resize(1100, 760);
}

TLogViewForm::~TLogViewForm() {
  // Asks the worker to stop, then waits for it, so the thread never outlives the window it calls
  // back into.
  if (m_cancel) m_cancel->store(true);
  if (m_worker.joinable()) m_worker.join();
}

void TLogViewForm::closeEvent(QCloseEvent* event) {
  // openLogViewer turns off delete-on-close, so closing only hides the viewer and its logs stay
  // loaded.
  event->accept();
}

LogOverview* TLogViewForm::current() {
  // m_shown is -1 when no log is shown; the result is then null.
  return m_shown >= 0 ? m_logs[static_cast<std::size_t>(m_shown)].get() : nullptr;
}

void TLogViewForm::openLogs(const QStringList& files, std::function<void()> done) {
  for (const QString& f : files) m_queue.push_back(f);
  // The callback joins the list run when the queue next empties, which may be after files queued
  // by other callers.
  if (done) m_whenDone.push_back(std::move(done));
  startNext();
}

void TLogViewForm::startNext() {
  // Only one worker at a time; takeOpened calls this again when the current job is done.
  if (m_worker.joinable()) return;
  if (m_queue.empty()) {
    // The callbacks are moved out before being run, so one that calls openLogs can add new entries
    // without disturbing this loop.
    auto done = std::move(m_whenDone);
    m_whenDone.clear();
    for (auto& f : done) f();
    return;
  }
  QString path = m_queue.front();
  m_queue.pop_front();
  // A job may carry a cell after a tab: "path\tcharacteristic,curve,point".
  auto job = std::make_shared<Opened>();
  // For example, "a.csv\t2,3,7" gives the path "a.csv" and the cell {2, 3, 7}. A suffix without
  // exactly three parts is ignored, and the file is opened without a cell.
  const auto parts = path.split(QLatin1Char('\t'));
  job->path = parts.front();
  if (parts.size() == 2) {
    const auto v = parts[1].split(QLatin1Char(','));
    if (v.size() == 3) job->cell = CellIndex{v[0].toInt(), v[1].toInt(), v[2].toInt()};
  }
  for (const auto& log : m_logs) {
    if (QString::fromStdString(log->path().string()) == job->path) job->alreadyOpen = true;
  }
  Status->setText(tr8(log_view_text::kOpening).arg(QFileInfo(job->path).fileName()));
  // Each job gets its own cancel flag, which the worker holds through its captured copy.
  m_cancel = std::make_shared<std::atomic<bool>>(false);
  m_opened = job;
  // The worker touches only the job and the flag. The window is reached only through the queued
  // call, which runs on the UI thread.
  m_worker = std::thread([this, job, cancel = m_cancel] {
    const std::filesystem::path file(job->path.toStdString());
    if (!job->alreadyOpen) {
      job->log = std::make_unique<LogOverview>();
      // A failed open drops the log but keeps the error text for the status line.
      if (!job->log->open(file, job->error, {}, cancel.get())) job->log.reset();
    }
    // Cell stretches are looked for only in a log that is usable, whether it was already open or
    // was just read.
    if (job->cell && (job->alreadyOpen || job->log)) {
      std::string error;
      if (!cellMoments(file, *job->cell, job->spans, error, cancel.get())) job->spans.clear();
    }
    QMetaObject::invokeMethod(
        this, [this] { takeOpened(); }, Qt::QueuedConnection);
  });
}

void TLogViewForm::takeOpened() {
  // The worker posts this call as its last step, so the join returns quickly.
  if (m_worker.joinable()) m_worker.join();
  std::shared_ptr<Opened> job = std::move(m_opened);
  if (job) {
    const QString name = QFileInfo(job->path).fileName();
    int index = -1;
    // Finds the log if it was already open; a newly read log cannot match yet, because it is
    // appended below.
    for (std::size_t i = 0; i < m_logs.size(); ++i) {
      if (QString::fromStdString(m_logs[i]->path().string()) == job->path) index = static_cast<int>(i);
    }
    if (job->log) {
      m_logs.push_back(std::move(job->log));
      index = static_cast<int>(m_logs.size()) - 1;
      Logs->addItem(name, job->path);
    }
    // A negative index means the file neither was open nor could be read.
    if (index < 0) {
      Status->setText(tr8(log_view_text::kRefused).arg(name, QString::fromStdString(job->error)));
      Status->setStyleSheet(QStringLiteral("color: #b00000"));
    } else {
      Status->setStyleSheet(QString());
      Logs->setCurrentIndex(index);
      showLog(index);
      // Moments are filled after showLog, because showLog clears m_moments and disables the
      // next-moment button.
      if (job->cell) {
        LogOverview* log = current();
        m_moments.clear();
        m_nextMoment = 0;
        // A stretch that runs over a gap in the records is two moments.
        std::vector<RecordSpan> pieces;
        for (const auto& span : job->spans) {
          RecordSpan piece = span;
          for (const auto& gap : log->gaps()) {
            // For example, the span 100..200 with a gap at record 150 becomes 100..149 and
            // 150..200. A gap exactly at span.first does not split the span.
            if (gap.index > piece.first && gap.index <= piece.last) {
              pieces.push_back({piece.first, gap.index - 1});
              piece.first = gap.index;
            }
          }
          pieces.push_back(piece);
        }
        for (const auto& span : pieces) {
          // At most 100,000 moments are kept.
          if (m_moments.size() >= 100'000) break;
          const auto from = log->xOfRecord(span.first);
          const auto to = log->xOfRecord(span.last);
          // Stretches whose records have no position on the time axis are skipped. Each moment is
          // at least 0.02 s wide, so a single-record stretch is still visible.
          if (from && to) m_moments.push_back({*from, std::max(*to, *from + 0.02), 1});
        }
        Status->setText(tr8(log_view_text::kMoments).arg(m_moments.size()));
        NextMomentB->setEnabled(!m_moments.empty());
        nextMoment();
      }
    }
  }
  // Continues with the queue, or runs the waiting callbacks if it is empty.
  startNext();
}

void TLogViewForm::showLog(int index) {
  if (index < 0 || index >= static_cast<int>(m_logs.size())) return;
  m_shown = index;
  // Switching logs resets both cursors and the moments; they belong to the previous log.
  m_cursor = {};
  m_moments.clear();
  NextMomentB->setEnabled(false);
  LogOverview* log = current();
  QStringList notes;
  for (const auto& n : log->notes()) notes << QString::fromStdString(n);
  Notes->setText(notes.join(QLatin1Char('\n')));
  // The notes label is shown only when the log has notes.
  Notes->setVisible(!notes.isEmpty());
  Status->setText(tr8(log_view_text::kOpened)
                      .arg(QFileInfo(QString::fromStdString(log->path().string())).fileName())
                      .arg(log->recordCount())
                      .arg(log->duration(), 0, 'f', 1));
  rebuildPanes();
  // Starts with the whole log in view; a log shorter than the narrowest view still gets a 0.05 s
  // window.
  setView(0, std::max(log->duration(), kNarrowestView));
  fillValues();
}

void TLogViewForm::showRecords(const QString& file, std::int64_t first, std::int64_t last) {
  // The lookup waits in the callback until the queue has emptied, so the file is in m_logs if it
  // could be opened. If it could not, the loop finds nothing and does nothing.
  openLogs({file}, [this, file, first, last] {
    for (std::size_t i = 0; i < m_logs.size(); ++i) {
      if (QString::fromStdString(m_logs[i]->path().string()) != file) continue;
      if (static_cast<int>(i) != m_shown) {
        Logs->setCurrentIndex(static_cast<int>(i));
        showLog(static_cast<int>(i));
      }
      LogOverview* log = current();
      const auto a = log->xOfRecord(first);
      const auto b = log->xOfRecord(last);
      if (!a || !b) return;
      // The margin is 20% of the stretch, at least 1 s: 10..12 s gives a view of 9..13 s, and
      // 10..30 s gives 6..34 s.
      const double margin = std::max((*b - *a) * 0.2, 1.0);
      setView(*a - margin, *b + margin);
      setCursor(0, *a);
      setCursor(1, *b);
      return;
    }
  });
}

void TLogViewForm::showCellMoments(const QString& file, const CellIndex& cell) {
  openLogs(
      {file + QStringLiteral("\t%1,%2,%3").arg(cell.characteristic).arg(cell.loadCurve).arg(cell.point)});
}

void TLogViewForm::nextMoment() {
  if (m_moments.empty()) return;
  // The modulo makes repeated presses cycle back to the first moment after the last one.
  const BandInterval m = m_moments[m_nextMoment % m_moments.size()];
  ++m_nextMoment;
  // The margin is twice the moment's width, at least 5 s: a 0.02 s moment at 40 s gives a view of
  // 35..45.02 s.
  const double margin = std::max((m.to - m.from) * 2, 5.0);
  setView(m.from - margin, m.to + margin);
  setCursor(0, m.from);
  setCursor(1, m.to);
}

void TLogViewForm::setView(double x0, double x1) {
  LogOverview* log = current();
  if (log == nullptr) return;
  const double whole = std::max(log->duration(), kNarrowestView);
  // The width is kept between 0.05 s and 110% of the log. The centre is then held so the view
  // stays within 5% before the start and 5% after the end. For example, a 100 s log and a request
  // for 90..130 give a centre of 85 and a view of 65..105. At the widest view, the log is centred.
  double span = std::clamp(x1 - x0, kNarrowestView, whole * 1.1);
  double centre = (x0 + x1) / 2;
  centre = std::clamp(centre, -whole * 0.05 + span / 2, whole * 1.05 - span / 2);
  if (span >= whole * 1.1) centre = whole / 2;
  m_x0 = centre - span / 2;
  m_x1 = centre + span / 2;
  m_syncing = true;
  for (auto& pane : m_panes) pane.rect->axis(QCPAxis::atBottom)->setRange(m_x0, m_x1);
  m_syncing = false;
  scheduleRefresh();
}

void TLogViewForm::zoomAt(double factor, double centre) {
  LogOverview* log = current();
  const double span = m_x1 - m_x0;
  if (log == nullptr || !(span > 0) || !std::isfinite(factor) || !std::isfinite(centre)) return;
  // The factor is cut to the narrowest and widest view first, so that `centre` keeps its place
  // on the axis at the limits too, instead of the view being re-centred by setView.
  const double whole = std::max(log->duration(), kNarrowestView);
  // Example: a 10 s view at factor 0.5 becomes 5 s, and the point under the centre keeps its place
  // on the axis.
  factor = std::clamp(span * factor, kNarrowestView, whole * 1.1) / span;
  setView(centre - (centre - m_x0) * factor, centre + (m_x1 - centre) * factor);
}

void TLogViewForm::pan(double share) {
  // The shift is a share of the current width: the arrow keys move 10% of the view, and Page Up
  // and Page Down move 90%.
  const double d = (m_x1 - m_x0) * share;
  setView(m_x0 + d, m_x1 + d);
}

void TLogViewForm::scheduleRefresh() {
  if (!m_refresh.isActive()) m_refresh.start();
}

void TLogViewForm::keyPressEvent(QKeyEvent* event) {
  const double centre = (m_x0 + m_x1) / 2;
  switch (event->key()) {
    case Qt::Key_Left: pan(-0.1); break;
    case Qt::Key_Right: pan(0.1); break;
    case Qt::Key_PageUp: pan(-0.9); break;
    case Qt::Key_PageDown: pan(0.9); break;
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAt(0.5, centre); break;
    case Qt::Key_Down:
    case Qt::Key_Minus: zoomAt(2.0, centre); break;
    case Qt::Key_Home:
      if (current() != nullptr) setView(0, std::max(current()->duration(), kNarrowestView));
      break;
    case Qt::Key_N: nextMoment(); break;
    // Keys not handled here go to QWidget, and the event is not accepted here.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void TLogViewForm::setCursor(int which, double x) {
  LogOverview* log = current();
  // Only cursors 0 and 1 exist; other values, or no log shown, are ignored.
  if (log == nullptr || which < 0 || which > 1) return;
  m_cursor[static_cast<std::size_t>(which)] = log->readingAt(x);
  drawCursors();
  fillValues();
  // The replot is queued, so several cursor moves in a row are drawn once.
  Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TLogViewForm::showCursorOnMap() {
  if (!m_cursor[0]) return;
  // Only the first cursor is shown on the map.
  const auto cell = cellOfRecord(m_cursor[0]->record);
  TUOZForm* form = m_app.UOZForm;
  if (!cell) {
    Status->setText(tr8(log_view_text::kNoCell));
    return;
  }
  if (form == nullptr) return;
  form->showCharacteristic(cell->characteristic);
  // The curve is set only on characteristics that have more than one load curve.
  if (cellGridCurves(cell->characteristic) > 1) form->RashNum->setValue(cell->loadCurve);
  // Walk the selection to the point the way the arrow keys do.
  const int from = form->editor().selectedPoint();
  // Each step triggers the editor's own point action, so the editor updates as it does for a key
  // press. Only one of the two loops runs.
  for (int i = from; i > cell->point; --i) form->PointLeftA->trigger();
  for (int i = from; i < cell->point; ++i) form->PointRightA->trigger();
  // The editor is shown only if the main window exists; otherwise it is just raised.
  if (m_app.Main != nullptr && form->isHidden()) form->show();
  form->raise();
}

void TLogViewForm::fillValues() {
  namespace t = log_view_text;
  LogOverview* log = current();
  QStringList rows = {tr8(t::kTime), tr8(t::kClock), tr8(t::kRecord)};
  for (std::size_t c = 0; c < kViewChannelCount; ++c) rows << sv(kViewChannelTexts[c]);
  rows << tr8(t::kMode) << tr8(t::kLabel) << tr8(t::kMapAdvance);
  Values->setRowCount(static_cast<int>(rows.size()));
  Values->setVerticalHeaderLabels(rows);
  CalibrationSet logMap;
  const CalibrationSet* map = &m_app.map().calibration();
  // Advance from the map is read from the calibration stored in the log when it has one that
  // parses, and from the program's current map otherwise.
  if (log != nullptr && log->hasCalibration() && logMap.setFromCurveArrayImage(log->calibrationImage()))
    map = &logMap;
  for (int col = 0; col < 2; ++col) {
    const auto& reading = m_cursor[static_cast<std::size_t>(col)];
    for (int row = 0; row < Values->rowCount(); ++row) {
      QString text;
      QString full;
      if (reading) {
        const TelemetryRecord& r = reading->record;
        if (row == 0) text = localNumber(reading->x, 3);
        if (row == 1) {
          // The time of day fits the column; the date stands in the tip.
          full = QString::fromStdString(csvTime(r.timestamp));
          // Keeps the text after 'T'. Without a 'T', indexOf returns -1 and the whole string is
          // kept.
          text = full.mid(full.indexOf(QLatin1Char('T')) + 1);
        }
        if (row == 2) text = QString::number(reading->index);
        if (row >= 3 && row < 3 + kViewChannelCount) {
          text =
              localNumber(viewChannelValue(r, static_cast<ViewChannel>(row - 3)), row == 3 ? 0 : 1);
        }
        if (row == 3 + kViewChannelCount) text = QString::fromStdString(workModeText(r.workMode()));
        if (row == 4 + kViewChannelCount) text = QString::number(r.labelCount);
        if (row == 5 + kViewChannelCount) {
          const auto value = mapAdvanceAt(*map, r);
          text = value ? localNumber(*value, 1) : QStringLiteral("—");
        }
      }
      auto* item = new QTableWidgetItem(text);
      if (!full.isEmpty()) item->setToolTip(full);
      Values->setItem(row, col, item);
    }
  }
  // The difference column is cleared first, so it stays blank unless both cursors are set.
  for (int row = 0; row < Values->rowCount(); ++row) Values->setItem(row, 2, new QTableWidgetItem());
  if (m_cursor[0] && m_cursor[1]) {
    const CursorDifference d = cursorDifference(m_cursor[0]->record, m_cursor[1]->record);
    Values->item(0, 2)->setText(localNumber(d.seconds, 3));
    // The record difference is cursor 1 minus cursor 0, and is negative when cursor 1 is earlier.
    Values->item(2, 2)->setText(QString::number(m_cursor[1]->index - m_cursor[0]->index));
    Values->item(3 + static_cast<int>(ViewChannel::EngineSpeed), 2)
        ->setText(localNumber(d.engineSpeed, 0));
    Values->item(3 + static_cast<int>(ViewChannel::AdvanceAngle), 2)
        ->setText(localNumber(d.advance, 1));
    Values->item(3 + static_cast<int>(ViewChannel::VehicleSpeed), 2)
        ->setText(localNumber(d.vehicleSpeed, 1));
  }
  ShowOnMapB->setEnabled(m_cursor[0].has_value());
}

void TLogViewForm::redrawNow() {
  // Refreshes at once instead of waiting for the timer, then replots synchronously.
  refresh();
  Chart->replot();
}

void TLogViewForm::saveScreenshot(const QString& file) {
  refresh();
  // A synchronous replot before grab(), so the picture shows the current view and not a queued
  // one.
  Chart->replot();
  grab().save(file);
}

namespace {
QPointer<TLogViewForm> g_viewer;  // the one log viewer of the run
}  // namespace

TLogViewForm* openLogViewer(AppContext& app) {
  if (!g_viewer) {
    g_viewer = new TLogViewForm(app);
    // Closing only hides the viewer; it is deleted when the app context is destroyed, and the
    // QPointer then reads null.
    g_viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(&app, &QObject::destroyed, g_viewer.data(), [] { delete g_viewer.data(); });
  }
  g_viewer->show();
  g_viewer->raise();
  g_viewer->activateWindow();
  return g_viewer;
}

}  // namespace zelt
