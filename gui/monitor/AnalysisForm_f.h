#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "analysis/log_analysis.h"
#include "analysis_grid_view.h"
#include "map_heat_overlay.h"

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zelt {

class AppContext;

// "Анализ журналов": where the engine ran on the map over one or more logs, where the applied
// advance differs from the map, the acceleration runs, and runs before against runs after a
// change of the map. The logs are read on a worker thread; the window shows its progress, can
// cancel it and stays usable meanwhile.
class TAnalysisForm : public QWidget {
  Q_OBJECT
 public:
  explicit TAnalysisForm(AppContext& app, QWidget* parent = nullptr);
  ~TAnalysisForm() override;

  // Adds logs to the main list, or to the list of logs before the change of the map.
  void addLogs(const QStringList& files, bool before = false);
  // Lists the drive log last recorded in this run, unless it is listed; a window with no logs
  // analyses it at once.
  void offerRecordedLog();
  void startAnalysis();
  void cancelAnalysis();
  [[nodiscard]] bool running() const { return m_worker.joinable(); }
  // The last finished analysis of the main logs and of the logs before; null before the first.
  [[nodiscard]] const AnalysisResult* result() const { return m_after.get(); }
  [[nodiscard]] const AnalysisResult* beforeResult() const { return m_before.get(); }
  // Pictures of the window's pages.
  void saveScreenshots(const QString& folder);
  // Shows a cell's characteristic, load curve and rpm point in the map editor.
  void selectCell(const CellIndex& cell) { selectOnMap(cell); }

  // The open and save dialogs; replaceable in tests. Empty: cancelled.
  std::function<QStringList(QWidget* parent)> chooseLogs;
  std::function<QString(QWidget* parent)> chooseCsvFile;

  QListWidget* Logs = nullptr;
  QListWidget* BeforeLogs = nullptr;
  QPushButton* AddLogs = nullptr;
  QPushButton* RemoveLogs = nullptr;
  QPushButton* AddBeforeLogs = nullptr;
  QPushButton* RemoveBeforeLogs = nullptr;
  QPushButton* Analyze = nullptr;
  QPushButton* Cancel = nullptr;
  QPushButton* ExportCsv = nullptr;
  QCheckBox* ShowOnMap = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* Status = nullptr;
  QTabWidget* Pages = nullptr;
  QComboBox* GridCharacteristic = nullptr;
  QComboBox* GridFigure = nullptr;
  CellGridView* Grid = nullptr;
  QLabel* GridReadout = nullptr;
  QDoubleSpinBox* Tolerance = nullptr;
  QTableWidget* Deviations = nullptr;
  QTableWidget* Runs = nullptr;
  QTableWidget* Comparison = nullptr;
  QCustomPlot* RunChart = nullptr;

 Q_SIGNALS:
  void analysisFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Outcome;
  void buildControls();  // AnalysisForm_layout.cpp
  void finishAnalysis(std::shared_ptr<Outcome> outcome);
  void joinWorker();
  void showResults();  // AnalysisForm_pages.cpp
  void fillDeviations();
  void fillRuns();
  void fillComparison();
  void drawRunChart();
  void selectOnMap(const CellIndex& cell);
  // The readout under the grid: the cell last pointed at or clicked, from the current analysis;
  // the hint when that cell is not on the grid shown.
  void showReadout();
  void exportCsv();
  void updateOverlay();

  AppContext& m_app;
  std::thread m_worker;
  std::shared_ptr<std::atomic<bool>> m_cancel;
  std::shared_ptr<AnalysisResult> m_after;
  std::shared_ptr<AnalysisResult> m_before;
  std::shared_ptr<const CellGrid> m_grid;
  std::optional<CellIndex> m_readoutCell;  // the cell the readout is about
  QPointer<MapHeatOverlay> m_overlay;  // a child of the map window
  bool m_closed = false;               // closed by the user: its bars are off the map
};

// Shows the one analysis window of the run, creating it the first time.
TAnalysisForm* openLogAnalysis(AppContext& app);
// Pictures of the analysis window's pages and of the map editor with the visit shares, when the
// window has analysed something.
void saveAnalysisScreenshots(AppContext& app, const QString& folder);

}  // namespace zelt
