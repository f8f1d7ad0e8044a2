#pragma once

#include <QColor>
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "link/link_observer.h"
#include "maps/curve_write_guard.h"
#include "monitor/log_playback.h"
#include "monitor/log_writer.h"
#include "monitor/online_data.h"
#include "monitor/oscillogram_playback.h"
#include "monitor/oscillogram_writer.h"
#include "monitor/system_clock.h"

class QAction;
class QCheckBox;
class QCPGraph;
class QCPItemLine;
class QCustomPlot;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace zelt {

class AppContext;
class DepthGraph;
class NoLinkVeil;
class TA3nalogGauge;
class TLamp;
class ToneBeeper;

// The live monitoring window: the current telemetry record on eight dials, the history chart
// with its hover readout, the lamps and error counters, the log recording and playback controls,
// and the analyzer page.
//
// Controls carry the names of the window's layout and are public, like a designer's form, so the
// other windows and the tests reach them by name.
class TOnlineForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TOnlineForm(AppContext& app, QWidget* parent = nullptr);
  ~TOnlineForm() override;

  // --- called by other windows ---
  [[nodiscard]] OnlineData& online() { return m_online; }
  // Stops a running recording or playback (the stop action); safe at any time.
  void StopAExecute();
  // "Очистить графики"; safe at any time.
  void ClearGraphExecute();
  void saveState();
  // The arrow colour of a dial (the map window draws its live marker in the advance dial's).
  [[nodiscard]] QColor arrowColorOf(const QString& dialName) const;

  // --- the per-record update ---
  // Updates the history and counters from the current record and shows it.
  void ShowOnlineData();
  // Shows what OnlineData::ShowOnlineData has just stored (log playback runs the core step itself).
  void showUpdated(const ShowResult& result);
  void showVehicleSpeed(const TelemetryRecord& record);
  void setLinkUp(bool up);
  void showLinkState();
  void ClearOnlineData();
  void ShowFLAGS(std::uint8_t flags);
  // Lamps of the error byte; the counters themselves are counted by OnlineData.
  void ShowERR(std::uint8_t errors);

  // --- log recording and playback state ---
  [[nodiscard]] bool isRecording() const { return m_logWriter.isOpen() || m_oscWriter.isOpen(); }
  [[nodiscard]] bool isPlaying() const { return m_playback.isPlaying() || m_oscPlayback.isPlaying(); }
  [[nodiscard]] bool isPaused() const { return m_playback.isPaused() || m_oscPlayback.isPaused(); }
  [[nodiscard]] LogPlayback& playback() { return m_playback; }
  [[nodiscard]] OscillogramPlayback& oscillogramPlayback() { return m_oscPlayback; }
  // The position of the next record or sample to play.
  [[nodiscard]] std::int64_t playPosition() const;
  // Runs one play step now, as the pacing timer would (tests drive playback through it).
  void playStepNow();
  // The pause before the next step, taken from `Speed` afresh at every step.
  [[nodiscard]] int stepDelayMs() const;
  // The pacing timer is running: another step will come.
  [[nodiscard]] bool stepPending() const { return m_playTimer.isActive(); }
  // Slider moves while paused rebuild the history at the new position.
  void PacketSliderChangedValue(int value);

  // --- analyzer ---
  // The 41-point analyzer history of channel k (0..7): 2k low, 2k + 1 high.
  [[nodiscard]] const std::array<double, kHistoryLength>& analyzerChannel(int k) const {
    return m_analyzerHistory[static_cast<std::size_t>(k)];
  }
  [[nodiscard]] std::uint8_t analyzerSample() const { return m_analyzerSample; }
  // The redraw step: shifts the analyzer history by one and appends the current sample.
  void analyzerRedraw();
  // Brings a pending analyzer redraw forward (tests; the event loop does it otherwise).
  void flushAnalyzer();
  // "Экспорт в CSV": asks for a log and a target file and writes the CSV.
  void ExportCsvExecute();
  // Writes `log` as CSV into `csv`; false with the message shown on failure.
  bool exportCsv(const QString& log, const QString& csv);
  // Opens a log for playback (everything of "Воспроизведение" after the file dialog, before the
  // steps run); false with the message shown when the file is refused.
  bool startPlayback(const QString& path);
  // Starts a log recording into `path` (everything of "Запись" after the file dialog); false with
  // the message shown when the file cannot be created.
  bool startRecording(const QString& path);
  void RecAExecute();
  void PlayAExecute();
  void PauseAExecute();
  void LabelExecute();
  void SliderFWExecute();
  void SliderRWExecute();

  // --- chart readout and dial arrangement ---
  void GraphOnlineMouseMove(QPoint position);
  void GraphOnlineDblClick();
  void FormMouseLeave();
  void Graph3DClick();
  void ShowPointAExecute();
  void MouseDownPribor(TA3nalogGauge* dial, Qt::MouseButton button);
  void MouseUpPribor(TA3nalogGauge* dial, Qt::MouseButton button, QPoint position);
  [[nodiscard]] std::optional<int> crossHairX() const { return m_crossX; }
  // Brings the chart picture up to date now instead of at the next frame.
  void flushChart();

  [[nodiscard]] TA3nalogGauge* dial(const QString& name) const { return m_dials.value(name); }
  [[nodiscard]] QList<TA3nalogGauge*> dials() const;
  [[nodiscard]] QCPGraph* series(const QString& name) const;
  [[nodiscard]] QLabel* valueLabel(const QString& name) const { return m_valueLabels.value(name); }
  [[nodiscard]] TLamp* lamp(const QString& name) const { return m_lamps.value(name); }
  [[nodiscard]] QLabel* counterLabel(const QString& name) const { return m_counterLabels.value(name); }
  [[nodiscard]] QAction* toggle(const QString& name) const { return m_toggles.value(name); }

  // One PNG per page: TOnlineForm-Pribor.png, -Extras.png, -Analisator.png.
  void saveScreenshots(const QString& folder);

  // --- link events ---
  void onConnectStarted() override;
  void onConnectedStateEntered() override;
  void onLinkLost() override;
  void onDisconnecting() override;
  void onTelemetry(std::span<const std::uint8_t> infoPacket) override;
  void onAnalyzerBytes(std::span<const std::uint8_t> bytes) override;
  void onAnalyzerSwitched(bool on) override;

  // The colour dialog of a right click on a dial; replaceable so tests need no dialog.
  std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooseColor;
  // The beep of a label change; replaceable so tests can count beeps.
  std::function<void(int frequencyHz, int durationMs)> beep;
  // A message with one OK button; replaceable so tests need no dialog.
  std::function<void(const QString& text)> showMessage;
  // The open and save dialogs of the log actions: (title, filter) -> path, empty when cancelled.
  std::function<QString(const QString& title, const QString& filter)> chooseOpenFile;
  std::function<QString(const QString& title, const QString& filter)> chooseSaveFile;

  // Controls.
  QTabWidget* PageControl = nullptr;
  QWidget* Pribor = nullptr;
  QWidget* Extras = nullptr;
  QWidget* Analisator = nullptr;
  QLabel* LogoI = nullptr;
  QCustomPlot* GraphOnline = nullptr;
  QCustomPlot* AnalysOnline = nullptr;
  QCheckBox* ShowPoint = nullptr;
  QCheckBox* Graph3D = nullptr;
  QMenu* PopupMenu = nullptr;
  QToolButton* Play = nullptr;
  QToolButton* Pause = nullptr;
  QToolButton* Stop = nullptr;
  QToolButton* Rec = nullptr;
  QSpinBox* Speed = nullptr;
  QSlider* PacketSlider = nullptr;
  // "запись N из M" beside the slider while a log is loaded.
  QLabel* PacketCaption = nullptr;
  // Says when an export has finished.
  QStatusBar* StatusBar = nullptr;
  QLabel* WorkModeText = nullptr;
  QLabel* Label14 = nullptr;
  // The vehicle speed of the record on view, shown while the speed comes from a GPS receiver or
  // a log carries it.
  QLabel* VehicleSpeed = nullptr;
  QPushButton* AddOnline = nullptr;

  // Actions of the list "Online".
  QAction* RecA = nullptr;
  QAction* PlayA = nullptr;
  QAction* StopA = nullptr;
  QAction* PauseA = nullptr;
  QAction* ShowPointA = nullptr;
  QAction* ClearGraph = nullptr;
  QAction* Label = nullptr;
  QAction* SliderFW = nullptr;
  QAction* SliderRW = nullptr;
  QAction* ExportCsv = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Layout (OnlineForm_layout.cpp).
  void buildActions();
  void buildPages();
  void buildPribor();
  // Places and sizes the dials (and their texts) for the page's size: the default layout
  // scaled by the largest factor that fits, never below the default.
  void layoutDials();
  void buildExtras();
  void buildAnalisator();
  QWidget* buildBottomBar();
  // Dials (OnlineForm_dials.cpp).
  void setUpDials();
  void showDials();
  void recolourDial(TA3nalogGauge* dial, const QColor& color);
  // The map window's live marker takes the colour of the advance dial's arrow.
  void syncLiveMarkerColour();
  // Chart (OnlineForm_chart.cpp).
  void setUpChart();
  void setUpAnalyzerChart();
  void fillChart();
  void scheduleChartReplot();
  void applyDepth();
  void hideCrossHair();
  void showReadout(std::size_t point);
  void toggleSeries(QAction* toggle);
  // Options and state (OnlineForm_state.cpp).
  void applyOptions();
  void applyPageVisibility();
  void loadState();
  void updateActionStates();
  void showCounters();
  void AddOnlineClick();
  // Playback and recording (OnlineForm_playback.cpp, OnlineForm_recording.cpp).
  void scheduleStep(int delayMs);
  void setSliderValue(std::int64_t value);
  void showSliderCaption(int value);
  void applyOscillogramWindow(const OscillogramWindow& window);
  void setAnalyzerSlot(std::size_t slot, std::uint8_t sample);
  void resetAnalyzerHistory();
  void scheduleAnalyzerRedraw();
  void recordSamples(std::span<const std::uint8_t> samples);
  [[nodiscard]] QString logFilter() const;

  AppContext& m_app;
  OnlineData m_online;
  SystemClock m_clock;
  LogWriter m_logWriter;
  LogPlayback m_playback;
  OscillogramWriter m_oscWriter;
  OscillogramPlayback m_oscPlayback;
  QTimer m_playTimer;
  QString m_playPath;
  // Where the calibration set came from before a log's own set replaced it.
  CalibrationOrigin m_originBeforePlay;
  std::array<std::array<double, kHistoryLength>, 8> m_analyzerHistory{};
  std::uint8_t m_analyzerSample = 0;
  QTimer m_analyzerTimer;
  ToneBeeper* m_beeper = nullptr;

  QHash<QString, TA3nalogGauge*> m_dials;
  // Each dial's place at the default size; the page shows them scaled to its own size.
  QHash<QString, QPoint> m_dialPlaces;
  double m_dialScale = 1;
  QHash<QString, DepthGraph*> m_series;
  QHash<QString, QLabel*> m_valueLabels;
  QHash<QString, TLamp*> m_lamps;
  QHash<QString, QLabel*> m_counterLabels;
  QHash<QString, QAction*> m_toggles;
  QList<DepthGraph*> m_analyzerSeries;
  QLabel* m_debugValue = nullptr;
  QCPItemLine* m_cross = nullptr;

  bool m_connected = false;
  // Telemetry can come: connected and identified. Without it the dials and the chart are
  // veiled with "Нет связи" (not while a log plays).
  bool m_linkUp = false;
  NoLinkVeil* m_dialVeil = nullptr;
  NoLinkVeil* m_chartVeil = nullptr;
  bool m_addConnected = false;
  bool m_analyzerOn = false;
  bool m_noGraph = false;
  std::optional<int> m_crossX;
  QTimer m_chartTimer;
  bool m_chartDirty = false;
  // Time texts of the last fill by timestamp: the history moves by one point a record.
  QHash<double, QString> m_timeTexts;

  // Dragging a dial onto another.
  bool m_dragging = false;
  QPoint m_dragPlace;  // the dragged dial's place at the default size
  QString m_dragName;

  QSize m_lastSize;
  bool m_adjustingSize = false;
  QString m_openDir;
  QString m_saveDir;
};

}  // namespace zelt
