/*
 * Runs the log analysis window: the person lists logs (and optionally earlier "before" logs), the
 * analysis runs on a worker thread over a copy of the map, and its result is shown here, as a heat
 * overlay on the map window and as visit shares in the map table. The worker sends only progress
 * and the finished outcome back, through queued calls guarded by a QPointer, and finishAnalysis
 * joins the thread before taking the result. One window is kept for the run in g_window and reused
 * by openLogAnalysis.
 */
#include "AnalysisForm_f.h"

#include <qcustomplot.h>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "analysis/grid_report.h"
#include "analysis_captions.h"
#include "map_heat_overlay.h"
#include "maps/UOZTableForm_f.h"
#include "maps/UOZForm_f.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "widgets/file_dialogs.h"

namespace zelt {
namespace {

QString tr8(const char* text) {
  return QString::fromUtf8(text);
}

// Each list item keeps the full path in its UserRole data; its text is only the file name.
std::vector<std::filesystem::path> pathsOf(const QListWidget* list) {
  std::vector<std::filesystem::path> paths;
  for (int i = 0; i < list->count(); ++i)
    paths.emplace_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
  return paths;
}

}  // namespace

// The two results travel together from the worker to finishAnalysis.
struct TAnalysisForm::Outcome {
  AnalysisResult after;
  AnalysisResult before;
};

TAnalysisForm::TAnalysisForm(AppContext& app, QWidget* parent) : QWidget(parent, Qt::Window), m_app(app) {
  setObjectName(QStringLiteral("TAnalysisForm"));
  setWindowTitle(tr8(analysis_text::kTitle));
  // Both choosers are std::function members set here to the standard dialogs; the buttons call
  // whatever they hold when clicked.
  chooseLogs = [](QWidget* parent) {
    return openFileNames(parent, tr8(analysis_text::kOpenDialogTitle), QString(),
                         tr8(analysis_text::kLogFilter));
  };
  chooseCsvFile = [](QWidget* parent) {
    return saveFileName(parent, tr8(analysis_text::kCsvDialogTitle), QString(),
                        tr8(analysis_text::kCsvFilter));
  };
  buildControls();
  connect(AddLogs, &QPushButton::clicked, this, [this] { addLogs(chooseLogs(this), false); });
  connect(AddBeforeLogs, &QPushButton::clicked, this, [this] { addLogs(chooseLogs(this), true); });
  // Deleting a QListWidgetItem removes it from its list, so this drops the selected logs.
  connect(RemoveLogs, &QPushButton::clicked, this, [this] { qDeleteAll(Logs->selectedItems()); });
  connect(RemoveBeforeLogs, &QPushButton::clicked, this, [this] { qDeleteAll(BeforeLogs->selectedItems()); });
  connect(Analyze, &QPushButton::clicked, this, &TAnalysisForm::startAnalysis);
  connect(Cancel, &QPushButton::clicked, this, &TAnalysisForm::cancelAnalysis);
  connect(ExportCsv, &QPushButton::clicked, this, &TAnalysisForm::exportCsv);
  connect(ShowOnMap, &QCheckBox::toggled, this, [this] { updateOverlay(); });
  connect(Grid, &CellGridView::cellHovered, this, [this](const CellIndex& cell) {
    m_readoutCell = cell;
    showReadout();
  });
  // Two handlers on the same click: the first moves the map editor to the cell, the second records
  // it and updates the readout.
  connect(Grid, &CellGridView::cellClicked, this, &TAnalysisForm::selectOnMap);
  connect(Grid, &CellGridView::cellClicked, this, [this](const CellIndex& c) {
    Grid->setProperty("lastCell", QVariantList{c.characteristic, c.loadCurve, c.point});
    m_readoutCell = c;
    showReadout();
  });
  // Another characteristic (the idle curve among them): the readout is about the cell under the
  // mouse on the new grid, or gives way to the hint.
  connect(GridCharacteristic, &QComboBox::currentIndexChanged, this, [this] {
    Grid->setCharacteristic(GridCharacteristic->currentData().toInt());
    // A hovered cell on the new grid replaces the readout cell; otherwise showReadout finds the
    // old cell's characteristic differs and shows the hint.
    if (const auto hovered = Grid->hoveredCell()) m_readoutCell = hovered;
    showReadout();
  });
}

TAnalysisForm::~TAnalysisForm() {
  // The join is needed: destroying a joinable std::thread ends the program.
  if (m_cancel) m_cancel->store(true);
  joinWorker();
  delete m_overlay.data();  // its bars live on the map window's chart
}

void TAnalysisForm::closeEvent(QCloseEvent* event) {
  // Closing cancels a running analysis without waiting; the window object is kept, so the outcome
  // still arrives.
  cancelAnalysis();
  event->accept();
  // The bars on the map belong to this window: they go with it and come back when it opens.
  m_closed = true;
  updateOverlay();
}

void TAnalysisForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only a show after a close brings the overlay back; other show events leave it alone.
  if (m_closed) {
    m_closed = false;
    updateOverlay();
  }
}

void TAnalysisForm::offerRecordedLog() {
  const QString& path = m_app.lastRecordedLog;
  // Nothing is added while an analysis runs, nor a log already in either list.
  if (path.isEmpty() || !QFileInfo::exists(path) || running()) return;
  for (const QListWidget* list : {Logs, BeforeLogs})
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toString() == path) return;
  // Checked before adding, since addLogs makes the list non-empty.
  const bool fresh = Logs->count() == 0;
  addLogs({path});
  // A window with nothing in it shows the new log's analysis straight away.
  if (fresh) startAnalysis();
}

void TAnalysisForm::addLogs(const QStringList& files, bool before) {
  QListWidget* list = before ? BeforeLogs : Logs;
  for (const auto& file : files) {
    if (file.isEmpty()) continue;
    auto* item = new QListWidgetItem(QFileInfo(file).fileName(), list);
    item->setData(Qt::UserRole, file);
    item->setToolTip(file);
  }
}

void TAnalysisForm::startAnalysis() {
  if (running()) return;
  if (Logs->count() == 0) {
    Status->setText(tr8(analysis_text::kNoLogs));
    return;
  }
  auto after = pathsOf(Logs);
  auto before = pathsOf(BeforeLogs);
  // The worker reads its own copy of the map, so editing the map meanwhile is safe.
  auto map = std::make_shared<CalibrationSet>(m_app.map().calibration());
  // A new cancel flag for each run; the worker holds its own shared copy, so a later run's flag
  // never reaches an earlier worker.
  m_cancel = std::make_shared<std::atomic<bool>>(false);
  Analyze->setEnabled(false);
  Cancel->setEnabled(true);
  Progress->setValue(0);
  Status->setText(tr8(analysis_text::kWorking));

  // The queued lambdas check the QPointer on the GUI thread before touching the window.
  QPointer<TAnalysisForm> self(this);
  auto cancel = m_cancel;
  m_worker = std::thread([self, cancel, map, after = std::move(after), before = std::move(before)] {
    auto outcome = std::make_shared<Outcome>();
    AnalysisOptions options;
    options.map = map.get();
    std::uint64_t afterBytes = 0;
    int lastPercent = -1;
    // Progress covers both lists: offset is the bytes of the after logs once they are done. E.g.
    // all = 1000 and after logs of 600: 300 done gives 30%, and 200 of the before logs gives 80%.
    // Only a change of whole percent posts an update; all = 0 reports 100.
    auto report = [&](std::uint64_t done, std::uint64_t total, std::uint64_t offset, std::uint64_t all) {
      (void)total;
      const int percent = all > 0 ? static_cast<int>((offset + done) * 100 / all) : 100;
      if (percent == lastPercent) return;
      lastPercent = percent;
      QMetaObject::invokeMethod(
          self.data(),
          [self, percent] {
            if (self) self->Progress->setValue(percent);
          },
          Qt::QueuedConnection);
    };
    std::uint64_t all = 0;
    // A file whose size cannot be read counts as 0 bytes.
    for (const auto* list : {&after, &before})
      for (const auto& p : *list) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(p, ec);
        all += ec ? 0 : size;
      }
    outcome->after = analyzeLogs(after, options, cancel.get(), [&](std::uint64_t d, std::uint64_t t) {
      afterBytes = t;
      report(d, t, 0, all);
    });
    // The before logs are analysed only when the after analysis was not cancelled and there are
    // some.
    if (!outcome->after.cancelled && !before.empty()) {
      outcome->before = analyzeLogs(before, options, cancel.get(),
                                    [&](std::uint64_t d, std::uint64_t t) { report(d, t, afterBytes, all); });
    }
    // A cancel in either part marks the whole outcome cancelled, the flag finishAnalysis reads.
    outcome->after.cancelled = outcome->after.cancelled || outcome->before.cancelled;
    QMetaObject::invokeMethod(
        self.data(),
        [self, outcome] {
          if (self) self->finishAnalysis(outcome);
        },
        Qt::QueuedConnection);
  });
}

void TAnalysisForm::cancelAnalysis() {
  if (m_cancel) m_cancel->store(true);
}

void TAnalysisForm::joinWorker() {
  if (m_worker.joinable()) m_worker.join();
}

void TAnalysisForm::finishAnalysis(std::shared_ptr<Outcome> outcome) {
  // The worker posts this as its last step, so the join waits at most for its return.
  joinWorker();
  m_after = std::make_shared<AnalysisResult>(std::move(outcome->after));
  m_before = std::make_shared<AnalysisResult>(std::move(outcome->before));
  // An aliasing shared_ptr: it points at the grid inside m_after and keeps the whole result alive
  // while the overlay or table holds it.
  m_grid = std::shared_ptr<const CellGrid>(m_after, &m_after->grid);
  Analyze->setEnabled(true);
  Cancel->setEnabled(false);
  ExportCsv->setEnabled(true);
  // A cancelled run leaves the progress bar where it stopped, but its partial result is still
  // shown.
  if (!m_after->cancelled) Progress->setValue(100);
  showResults();
  updateOverlay();
  emit analysisFinished();
}

void TAnalysisForm::updateOverlay() {
  TUOZForm* form = m_app.UOZForm;
  // Without a map window nothing happens. The overlay is made only once there is a result, the box
  // is ticked and this window is open; after that it stays and setGrid switches it.
  if (form == nullptr) return;
  if (m_overlay == nullptr) {
    if (!m_grid || !ShowOnMap->isChecked() || m_closed) return;
    m_overlay = new MapHeatOverlay(*form);
    // Switched off (or on again) from the map window's menu: as if here.
    connect(m_overlay->switchAction(), &QAction::toggled, ShowOnMap, &QCheckBox::setChecked);
  }
  const bool shown = ShowOnMap->isChecked() && !m_closed;
  m_overlay->setGrid(shown ? m_grid : nullptr);
  {
    // The blocker keeps the action's toggled signal from echoing back into ShowOnMap while it is
    // set to match.
    const QSignalBlocker quiet(m_overlay->switchAction());
    m_overlay->switchAction()->setChecked(ShowOnMap->isChecked());
  }
  // The map menu's switch is offered only while a result exists and this window is open.
  m_overlay->switchAction()->setVisible(m_grid != nullptr && !m_closed);
  // The map table's cells can show the same shares.
  form->tableForm().setVisits(shown ? m_grid : nullptr);
}

void TAnalysisForm::showReadout() {
  // The readout describes a cell only while a result exists and the cell belongs to the grid's
  // characteristic; otherwise the cell is forgotten and the hint shown.
  if (m_grid && m_readoutCell && m_readoutCell->characteristic == Grid->characteristic()) {
    GridReadout->setText(QString::fromStdString(cellReadout(*m_grid, *m_readoutCell)));
    return;
  }
  m_readoutCell.reset();
  GridReadout->setText(tr8(analysis_text::kGridHint));
}

void TAnalysisForm::selectOnMap(const CellIndex& cell) {
  TUOZForm* form = m_app.UOZForm;
  if (form == nullptr) return;
  form->showCharacteristic(cell.characteristic);
  // Characteristics with more than one load curve also set the curve number in the map window.
  if (cellGridCurves(cell.characteristic) > 1) form->RashNum->setValue(cell.loadCurve);
  // Walk the selection to the point the way the arrow keys do.
  const int from = form->editor().selectedPoint();
  // Only one loop runs: e.g. from point 5 to point 2 the left action fires three times.
  for (int i = from; i > cell.point; --i) form->PointLeftA->trigger();
  for (int i = from; i < cell.point; ++i) form->PointRightA->trigger();
  // The map window is shown only when hidden and a main window exists; it is raised either way.
  if (m_app.Main != nullptr && form->isHidden()) form->show();
  form->raise();
}

void TAnalysisForm::exportCsv() {
  if (!m_grid) return;
  const QString path = chooseCsvFile(this);
  if (path.isEmpty()) return;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves an existing file as it was.
  QSaveFile file(path);
  const std::string csv = cellGridCsv(*m_grid);
  // A failure of open, write or commit reports the path with the file's error text.
  if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), static_cast<qint64>(csv.size())) < 0 ||
      !file.commit()) {
    Status->setText(tr8(analysis_text::kCsvFailed).arg(path, file.errorString()));
    return;
  }
  Status->setText(tr8(analysis_text::kCsvSaved).arg(path));
}

namespace {
QPointer<TAnalysisForm> g_window;  // the one analysis window of the run
}  // namespace

TAnalysisForm* openLogAnalysis(AppContext& app) {
  auto& window = g_window;
  // The QPointer becomes null when the window is deleted, so a new one is made on the next call.
  if (!window) {
    window = new TAnalysisForm(app);
    // Closing only hides the window, keeping its logs and result; it is deleted when the
    // AppContext object is destroyed.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(&app, &QObject::destroyed, window.data(), [] { delete g_window.data(); });
  }
  // Each opening first offers the latest recorded log.
  window->offerRecordedLog();
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace zelt

namespace zelt {

void saveAnalysisScreenshots(AppContext& app, const QString& folder) {
  TAnalysisForm* window = g_window;
  // Nothing is saved without the window or without a result.
  if (window == nullptr || window->result() == nullptr) return;
  window->saveScreenshots(folder);
  // The map editor on the curve where the engine spent most time, with its visit shares.
  const CellGrid& grid = window->result()->grid;
  std::optional<CellIndex> most;
  // Among visited cells of characteristics below 4, the one with the most seconds wins; ties keep
  // the first found.
  for (const auto& c : grid.visitedCells())
    if (c.characteristic < 4 && (!most || grid.at(c).seconds > grid.at(*most).seconds)) most = c;
  if (most && app.UOZForm != nullptr) {
    window->selectCell(*most);
    // The editor's replots are queued: draw the chosen curve now, not an earlier picture.
    app.UOZForm->GraphUOZ->replot();
    // The whole map window is saved as TUOZForm-Heat.png in the folder.
    app.UOZForm->grab().save(QDir(folder).filePath(QStringLiteral("TUOZForm-Heat.png")));
  }
}

}  // namespace zelt
