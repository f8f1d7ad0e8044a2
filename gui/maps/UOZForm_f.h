#pragma once

#include <QColor>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "link/link_observer.h"
#include "maps/curve_write_guard.h"
#include "maps/map_editor_state.h"
#include "maps/map_history.h"
#include "maps/map_image.h"
#include "maps_dialogs.h"
#include "monitor/telemetry_record.h"
#include "sync/controller_sync.h"

class QAction;
class QComboBox;
class QCPGraph;
class QCPItemText;
class QCustomPlot;
class QDialog;
class QLabel;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QToolButton;

namespace zelt {

class AppContext;
class TCompareForm;
class TUOZTableForm;
class NoLinkMark;
class UOZHistory;

// The calibration map window: the chart editor of the calibration set, map files, the bulk
// operations and selective loading, and the four transfer actions of the link.
class TUOZForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TUOZForm(AppContext& app, QWidget* parent = nullptr);
  ~TUOZForm() override;

  // --- called by other windows ---
  // `MaxRPMVisible` changed: the load characteristics show 27 − hidden points.
  void setHiddenTopPoints(int hidden);
  // Every telemetry or playback record: the live marker and the following of the
  // characteristic in use. The live window passes the engine speed as it shows it (averaged
  // when its averaging is on) in `engineSpeed`.
  void showLiveMarker(const TelemetryRecord& record);
  // The calibration set was replaced from outside (log playback, repository download): redraw.
  void refreshCurves();
  // The parameter actions, also run by the parameters window's buttons.
  void LoadParamsFromBlockAExecute();
  void SaveParamsToBlockAExecute();
  void saveState();
  // Sets the selector to a characteristic and runs the change of characteristic (after a
  // load, when the bulk window closes).
  void showCharacteristic(int characteristic);
  // The colour of the live advance dial's arrow, which the live marker takes.
  void setLiveMarkerColour(const QColor& colour);
  [[nodiscard]] const QColor& liveMarkerColour() const { return m_liveColour; }
  // The open dialog's filters: all map formats, then one per format.
  [[nodiscard]] static QStringList mapOpenFilters();
  // A short message in the window's status line (an action finished quietly).
  void showStatus(const QString& text);
  // The parameters window's automatic sensor calibration holds the two parameter actions off
  // while it runs.
  void setParameterActionsLocked(bool locked);
  // One PNG of the editor, then of the bulk operations window and the loading window.
  void saveScreenshots(const QString& folder);

  [[nodiscard]] int characteristic() const { return m_editor.characteristic(); }
  [[nodiscard]] int hiddenTopPoints() const { return m_editor.hiddenTopPoints(); }
  [[nodiscard]] const MapEditor& editor() const { return m_editor; }
  // Where a point of the main curve is drawn, in the chart's coordinates (for mouse use).
  [[nodiscard]] QPoint pointPosition(int position);
  // The backup written before the last curve or parameter write, if one was written.
  [[nodiscard]] const QString& lastBackupFile() const;
  // What this run knows each controller holds (read from it or written to it completely).
  [[nodiscard]] const ControllerHoldings& holdings() const;

  // --- history and comparison (UOZForm_history.cpp) ---
  [[nodiscard]] UOZHistory& history() { return *m_history; }
  // The comparison window, created on first use.
  [[nodiscard]] TCompareForm& compareForm();
  // "Восстановить из резервной копии": the backups of the data folder, newest first; the chosen
  // one is loaded as one step of the history (written only by the usual, guarded write).
  void RestoreBackupAExecute();
  // Loads one backup file; false (and the user told why) when it cannot be read.
  bool restoreBackup(const QString& path);
  // Before the program ends: asks what to do with changes nobody kept; false to stay.
  [[nodiscard]] bool confirmQuit();
  // The calibration set was changed outside the editor (a value taken from a compared map):
  // the editor shows it as it is, without clamping.
  void refreshAfterChange() { historyApplied(kMapPartCurves); }
  // Selects a point of the shown curve for the read-out, leaving its value as it is.
  void showPoint(int position) {
    m_editor.select(position);
    syncPoint();
  }
  enum class QuitChoice { SaveFile, WriteController, Discard, Cancel };
  // The question before the program ends; replaceable in tests.
  std::function<QuitChoice(QWidget* parent, bool canWrite)> quitQuestion;

  // "Таблица УОЗ" (`UOZTableA`, Ctrl+T), created on first use.
  [[nodiscard]] TUOZTableForm& tableForm();

  // --- link events ---
  void onConnectedStateEntered() override;
  void onLinkLost() override;
  void onTransferProgress(int position, int maximum) override;
  void onTablesReceived() override;
  void onParametersReceived() override;
  void onBackupReceived() override;
  void onTablesWritten() override;
  void onParamsWritten() override;
  void onTelemetry(std::span<const std::uint8_t> infoPacket) override;
  void onAnalyzerSwitched(bool on) override;

  // Questions, messages and file dialogs; replaceable in tests.
  MapsDialogs dialogs;
  // Shows a window for one task modally; replaceable in tests, which act on the window and
  // close it instead of waiting for a person.
  std::function<int(QDialog&)> runModal;
  // Opens the repository window modally (`RepozitA`); empty: the real repository window.
  // Tests replace it.
  std::function<void()> openRepository;

  // Controls, named as the users' documentation names them.
  QCustomPlot* GraphUOZ = nullptr;
  QComboBox* UOZNum = nullptr;
  QSlider* RashNumTrack = nullptr;
  QSpinBox* RashNum = nullptr;
  QLabel* UOZPointData = nullptr;
  QStatusBar* StatusBar = nullptr;
  QProgressBar* ProgressU = nullptr;
  QToolButton* LoadTableFromBlock_B = nullptr;
  QToolButton* SaveTableToBlock_B = nullptr;
  QPushButton* AddData = nullptr;
  QPushButton* RepozitB = nullptr;
  QPushButton* UOZTableB = nullptr;
  QComboBox* Nakopl = nullptr;
  QMenu* PopupUOZ = nullptr;

  QAction* LogVisibleA = nullptr;
  QAction* ShowValueA = nullptr;
  QAction* UOZVisibleA = nullptr;
  QAction* ShowRashSosedA = nullptr;
  QAction* PointLeftA = nullptr;
  QAction* PointRightA = nullptr;
  QAction* PointUpA = nullptr;
  QAction* PointDownA = nullptr;
  QAction* TempPointA = nullptr;
  QAction* RashUpA = nullptr;
  QAction* RashDownA = nullptr;
  QAction* LoadDataFromFileA = nullptr;
  QAction* SaveDataToFileA = nullptr;
  QAction* RepozitA = nullptr;
  QAction* LoadTableFromBlockA = nullptr;
  QAction* SaveTableToBlockA = nullptr;
  QAction* LoadParamsFromBlockA = nullptr;
  QAction* SaveParamsToBlockA = nullptr;
  QAction* UndoA = nullptr;
  QAction* RedoA = nullptr;
  QAction* HistoryA = nullptr;
  QAction* CompareA = nullptr;
  QAction* RestoreBackupA = nullptr;
  QAction* UOZTableA = nullptr;
  // Whether the map holds changes nobody kept and whether it differs from the controller.
  QLabel* MapStateLabel = nullptr;
  // "Нет связи" while the controller is not connected.
  NoLinkMark* NoLinkLabel = nullptr;

  // The chart's series: main curve, markers and the neighbours (these exist only while
  // `ShowRashSosedA` is ticked).
  QCPGraph* UOZ = nullptr;
  QCPGraph* AnchorMarker = nullptr;
  QCPGraph* SelectedMarker = nullptr;
  QCPGraph* LiveMarker = nullptr;
  QCPGraph* UOZ_NEAR0 = nullptr;
  QCPGraph* UOZ_NEAR1 = nullptr;
  // The compared map's curve, dashed, while a comparison is open.
  QCPGraph* OtherUOZ = nullptr;

 Q_SIGNALS:
  // The shown curve, its values or the selected point changed (the table window follows).
  void shownCurveChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Layout (UOZForm_layout.cpp).
  void buildControls();
  void buildActions();
  void buildPopupMenu();
  // Keys of the input fields and the file shortcuts (UOZForm_keys.cpp), after the history.
  void buildFieldKeys();
  // Chart (UOZForm_chart.cpp).
  void buildChart();
  void applyBottomAxis();
  void drawCurves();
  void syncPoint();
  void fillSeries(QCPGraph* graph, int slot);
  [[nodiscard]] std::optional<int> pointUnder(const QPoint& pos);
  void GraphUOZMouseDown(QMouseEvent* event);
  void GraphUOZMouseMove(QMouseEvent* event);
  void GraphUOZMouseUp(QMouseEvent* event);
  void ShowRashSosedAExecute();
  void LogVisibleAExecute();
  void ShowValueAExecute();
  void UOZVisibleAExecute();
  // The live marker moves with every record; the chart is drawn at most every 40 ms, and not at
  // all while the window is hidden (it is drawn when it shows).
  void scheduleLiveReplot();
  // Editor logic (UOZForm_f.cpp).
  void UOZNumChange();
  void RashNumChange(int value);
  void NakoplChange(int index);
  void keyMove(void (MapEditor::*move)());
  void keyStep(bool (MapEditor::*step)());
  void updateTransferActions();
  void optionsChanged();
  // Files, bulk window, transfers (UOZForm_files.cpp).
  void SaveDataToFileAExecute();
  void LoadDataFromFileAExecute();
  void AddDataClick();
  void RepozitAExecute();
  void LoadTableFromBlockAExecute();
  void SaveTableToBlockAExecute();
  // Binding to the controller sync (UOZForm_write.cpp).
  void bindSync();
  void requestExchange(Exchange what);
  void showSyncQuestion();
  // A message now when the user asked for something, from the event loop otherwise.
  void tell(const QString& text);
  void takeControllerCurves();
  // History and comparison (UOZForm_history.cpp).
  void buildHistory();
  void historyApplied(unsigned parts);
  void updateMapMarks();
  void updateCompareSeries();
  void startPointStep(std::optional<int> hit);
  void finishPointStep();
  // A picture of the comparison with a made-up neighbour's map: the map window and the list.
  void saveCompareScreenshot(const QString& folder);
  void loadDialogSettings();
  void saveDialogSettings();

  AppContext& m_app;
  UOZHistory* m_history = nullptr;
  TCompareForm* m_compare = nullptr;
  TUOZTableForm* m_table = nullptr;
  QWidget* m_historyWindow = nullptr;
  std::optional<double> m_pointBefore;  // the value of the point a drag or key press moves
  std::vector<double> m_curveBefore;    // the shown curve before it
  MapEditor m_editor;
  std::vector<QCPItemText*> m_valueMarks;
  QColor m_liveColour = Qt::red;
  QTimer m_liveReplotTimer;
  bool m_chartStale = false;
  bool m_connected = false;
  bool m_paramsLocked = false;
  bool m_analyzerOn = false;
  // A request of the user or an answer is being handled: questions and messages show at once.
  bool m_inRequest = false;

  // Stored between runs: the open dialog's filter index (1-based) and folders.
  int m_openFilterIndex = 1;
  QString m_openFolder;
  QString m_saveFolder;
};

}  // namespace zelt
