#pragma once

#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "analysis/cell_grid.h"
#include "analysis/log_cursor.h"
#include "analysis/log_overview.h"

class QCheckBox;
class QComboBox;
class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zelt {

class AppContext;

// "Просмотр журнала": whole logs as stacked time charts with one shared time axis, zoomed and
// panned with the wheel, a drag and the keys; label marks, gaps left open, two cursors with a
// table of values and differences. Logs are read on a worker thread, so the link and the live
// window go on undisturbed while a large log opens.
class TLogViewForm : public QWidget {
  Q_OBJECT
 public:
  explicit TLogViewForm(AppContext& app, QWidget* parent = nullptr);
  ~TLogViewForm() override;

  // Opens the logs (each once; one already open is shown again). `done` runs on the UI thread
  // once all of them are read or refused.
  void openLogs(const QStringList& files, std::function<void()> done = {});
  // Shows the log `file` from record `first` to record `last`, with the cursors there.
  void showRecords(const QString& file, std::int64_t first, std::int64_t last);
  // Marks the stretches of `file` that ran on `cell` and shows the first of them.
  void showCellMoments(const QString& file, const CellIndex& cell);
  [[nodiscard]] bool busy() const { return m_worker.joinable(); }

  // The log shown; null before one is open.
  [[nodiscard]] LogOverview* current();
  // The time axis shown.
  [[nodiscard]] double viewStart() const { return m_x0; }
  [[nodiscard]] double viewEnd() const { return m_x1; }
  void setView(double x0, double x1);
  void setCursor(int which, double x);
  [[nodiscard]] std::optional<LogOverview::Reading> cursorReading(int which) const {
    return m_cursor[static_cast<std::size_t>(which)];
  }
  // Shows the point of the map the first cursor's record ran on in the map editor.
  void showCursorOnMap();
  void saveScreenshot(const QString& file);
  // Draws the view now: its data and a full replot of the charts.
  void redrawNow();

  std::function<QStringList(QWidget* parent)> chooseLogs;

  QComboBox* Logs = nullptr;
  QPushButton* OpenB = nullptr;
  QPushButton* WholeB = nullptr;
  QPushButton* ShowOnMapB = nullptr;
  QPushButton* NextMomentB = nullptr;
  std::array<QCheckBox*, kViewChannelCount> ChannelBoxes{};
  QCheckBox* LampsBox = nullptr;
  QCustomPlot* Chart = nullptr;
  QTableWidget* Values = nullptr;
  QLabel* Status = nullptr;
  QLabel* Notes = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Opened;
  struct Pane {
    QCPAxisRect* rect = nullptr;
    int channel = -1;  // the channel drawn; -1: the bands
    std::vector<QCPGraph*> graphs;
    std::array<QCPItemStraightLine*, 2> cursors{};
  };
  void buildControls();  // LogViewForm_layout.cpp
  void rebuildPanes();
  void refresh();
  void scheduleRefresh();
  void drawCursors();
  void fillValues();
  void showLog(int index);
  void startNext();
  void takeOpened();
  void zoomAt(double factor, double centre);
  void pan(double share);
  void nextMoment();

  AppContext& m_app;
  std::vector<std::unique_ptr<LogOverview>> m_logs;
  int m_shown = -1;
  double m_x0 = 0;
  double m_x1 = 1;
  std::vector<Pane> m_panes;
  std::array<std::optional<LogOverview::Reading>, 2> m_cursor;
  std::vector<BandInterval> m_moments;  // the cell's stretches on the time axis
  std::size_t m_nextMoment = 0;
  QTimer m_refresh;
  QPoint m_pressAt;
  bool m_syncing = false;

  // Opening in the background: one worker at a time works through the queue.
  std::deque<QString> m_queue;
  std::vector<std::function<void()>> m_whenDone;
  std::thread m_worker;
  std::shared_ptr<std::atomic<bool>> m_cancel;
  std::shared_ptr<Opened> m_opened;
};

// Shows the one log viewer of the run, creating it the first time.
TLogViewForm* openLogViewer(AppContext& app);

}  // namespace zelt
