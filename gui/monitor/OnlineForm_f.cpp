/*
 * Builds the live monitor window and carries each telemetry record from the link to the dials,
 * lamps, counters, chart, the companion forms and an open recording. The link calls the observer
 * methods. onTelemetry decodes a packet into the shared record, and ShowOnlineData runs it through
 * m_online before showUpdated pushes the result to every view. The dialog, beep and message hooks
 * are replaceable members, and their callers test them before use. The link flag drives the veils
 * over the dial and chart pages. Window events keep the window at a width of 1.6 times its height,
 * and the event filter lets a right click zero an error counter.
 */
#include "OnlineForm_f.h"

#include <qcustomplot.h>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QSlider>
#include <QTabWidget>

#include "OnlineFormAdd_f.h"
#include "maps/UOZForm_f.h"
#include "monitor/info_packet.h"
#include "online_captions.h"
#include "online_tables.h"
#include "no_link_veil.h"
#include "online_widgets.h"
#include "params/ParamsForm_f.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "text/gps_texts.h"
#include "tone_beeper.h"
#include "widgets/VDevice.h"
#include "widgets/file_dialogs.h"

namespace zelt {

// Order matters: the chart series take their colours from the dials' arrow colours,
// syncLiveMarkerColour reads the UOZ dial, and ShowPointAExecute walks both chart series lists, so
// dials come before charts and charts before markers.
TOnlineForm::TOnlineForm(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QString::fromUtf8(online_text::kCaption));
  setFont(liveWindowFont());
  buildActions();
  buildPages();
  setUpDials();
  loadState();
  syncLiveMarkerColour();
  setUpChart();
  setUpAnalyzerChart();
  ShowPointAExecute();  // markers hidden at start
  applyOptions();
  applyPageVisibility();
  connect(&m_app, &AppContext::optionsChanged, this, &TOnlineForm::applyOptions);
  m_dialVeil = new NoLinkVeil(Pribor);
  m_chartVeil = new NoLinkVeil(GraphOnline);
  showLinkState();

  // A cancelled dialog gives an invalid colour, which is returned as nullopt so MouseDownPribor
  // leaves the dial unchanged.
  chooseColor = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid()) return std::nullopt;
    return c;
  };
  beep = [this](int hz, int ms) {
    // The beeper is created on the first beep only, with the form as its parent.
    if (m_beeper == nullptr) m_beeper = new ToneBeeper(this);
    m_beeper->beep(hz, ms);
  };
  showMessage = [this](const QString& text) { QMessageBox::information(this, QString(), text); };
  chooseOpenFile = [this](const QString& title, const QString& filter) {
    return openFileName(this, title, m_openDir, filter);
  };
  chooseSaveFile = [this](const QString& title, const QString& filter) {
    return saveFileName(this, title, m_saveDir, filter);
  };
  m_playTimer.setSingleShot(true);
  connect(&m_playTimer, &QTimer::timeout, this, &TOnlineForm::playStepNow);
  m_analyzerTimer.setSingleShot(true);
  // With interval 0 the redraw runs on a later turn of the event loop, so a burst of analyzer
  // chunks scheduled before then is drawn once.
  m_analyzerTimer.setInterval(0);
  connect(&m_analyzerTimer, &QTimer::timeout, this, &TOnlineForm::analyzerRedraw);
  connect(PacketSlider, &QSlider::valueChanged, this, &TOnlineForm::PacketSliderChangedValue);
  resetAnalyzerHistory();

  // Registered last, so link events never reach a half-built form; the destructor unregisters
  // before stopping playback or recording.
  m_app.link().addObserver(this);
}

TOnlineForm::~TOnlineForm() {
  m_app.link().removeObserver(this);
  // Closing a recording or putting back a log's calibration set must not wait for the exit path.
  StopAExecute();
}

// --- the per-record update ---

void TOnlineForm::ShowOnlineData() {
  ShowOptions options;
  // While a log plays, its records are not counted.
  options.counting = !isPlaying();
  options.recording = isRecording();
  showUpdated(m_online.ShowOnlineData(options));
}

void TOnlineForm::showUpdated(const ShowResult& result) {
  const TelemetryRecord& record = m_online.record();
  showDials();
  if (m_app.OnlineFormAdd != nullptr) m_app.OnlineFormAdd->showRecord(record);
  ShowFLAGS(m_online.shownFlagByte());
  ShowERR(m_online.shownErrorByte());
  showCounters();
  WorkModeText->setText(QString::fromStdString(workModeText(record.workMode())));
  if (m_app.UOZForm != nullptr) {
    // The marker stands at the engine speed as the tachometer shows it (averaged when asked).
    TelemetryRecord shown = record;
    shown.engineSpeed = static_cast<float>(m_online.shownEngineSpeed());
    m_app.UOZForm->showLiveMarker(shown);
  }
  // With m_noGraph set, the chart is not refilled for the record.
  if (!m_noGraph) fillChart();
  // A label event gives a 1300 Hz tone for 200 ms.
  if (result.labelBeep && beep) beep(1300, 200);
  Label14->setText(QString::number(m_online.shownLabelCount()));
  showVehicleSpeed(record);
  if (isRecording()) {
    const FileWriteResult written = m_logWriter.append(record);
    // On a failed append the recording is stopped first, then the error is shown, so no later
    // record tries the same writer again.
    if (!written.ok) {
      StopAExecute();
      if (showMessage) showMessage(QString::fromStdString(written.error));
    }
  }
}

void TOnlineForm::ClearOnlineData() {
  m_online.ClearOnlineData();
  showCounters();
}

void TOnlineForm::ShowFLAGS(std::uint8_t flags) {
  for (const auto& row : online_table::kLamps) {
    // Error lamps belong to ShowERR, and a negative bit means the lamp has no flag bit. Example:
    // flags 0x08 with bit 3 gives (0x08 >> 3) & 1 = 1, so the lamp is lit.
    if (row.error || row.bit < 0) continue;
    m_lamps.value(QString::fromUtf8(row.name))->setLit(((flags >> row.bit) & 1) != 0);
  }
}

void TOnlineForm::ShowERR(std::uint8_t errors) {
  for (const auto& row : online_table::kLamps) {
    if (!row.error) continue;
    m_lamps.value(QString::fromUtf8(row.name))->setLit(((errors >> row.bit) & 1) != 0);
  }
}

void TOnlineForm::showCounters() {
  // These counters pair by order with the error rows of kLamps: i advances only on such rows. The
  // same list in eventFilter must keep this order.
  const ErrorCounter counters[] = {ErrorCounter::AdvanceLimited, ErrorCounter::MapSensor,
                                   ErrorCounter::ReferencePin, ErrorCounter::Watchdog};
  int i = 0;
  for (const auto& row : online_table::kLamps) {
    if (!row.error) continue;
    const QString text = QString::number(m_online.counters().value(counters[i++]));
    QLabel* label = m_counterLabels.value(QString::fromUtf8(row.counter));
    // The label is set only on a change, which saves a repaint for every record.
    if (label->text() != text) label->setText(text);
  }
}

void TOnlineForm::ClearGraphExecute() {
  // In analyzer mode, clearing resets only the analyzer traces and skips the telemetry history.
  if (m_analyzerOn) {
    // Every trace flat on its low level, the current sample 0, then one redraw.
    resetAnalyzerHistory();
    m_analyzerSample = 0;
    scheduleAnalyzerRedraw();
    return;
  }
  ShowOptions options;
  options.counting = !isPlaying();
  options.recording = isRecording();
  showUpdated(m_online.ClearGraphExecute(options));
}

// --- link events ---

void TOnlineForm::onConnectStarted() {
  m_online.resetLabelCounter();
  // The veils come up until a packet arrives, and the label counter restarts for the new session.
  setLinkUp(false);
}

void TOnlineForm::onConnectedStateEntered() {
  m_connected = true;
  m_linkUp = true;
  updateActionStates();
}

void TOnlineForm::onLinkLost() {
  m_connected = false;
  m_linkUp = false;
  updateActionStates();
}

void TOnlineForm::setLinkUp(bool up) {
  // The veils are touched only when the state really changes, because this runs for every packet.
  if (m_linkUp == up) return;
  m_linkUp = up;
  showLinkState();
}

void TOnlineForm::showLinkState() {
  // A playing log fills the views without a link, so it keeps them unveiled. Null veils, which
  // exist while the constructor runs, are skipped.
  const bool veiled = !m_linkUp && !isPlaying();
  for (NoLinkVeil* veil : {m_dialVeil, m_chartVeil}) {
    if (veil == nullptr || veil->isHidden() == !veiled) continue;
    veil->setHidden(!veiled);
    if (veiled) veil->raise();
  }
}

void TOnlineForm::showVehicleSpeed(const TelemetryRecord& record) {
  // The speed line is hidden unless GPS is enabled or a log is playing, since no other source
  // fills vehicleSpeed.
  const bool shown = m_app.link().gps().enabled() || isPlaying();
  VehicleSpeed->setVisible(shown);
  if (!shown) return;
  const QString text = QString::fromUtf8(texts::kVehicleSpeed) + QLatin1Char(' ') +
                       QLocale().toString(static_cast<double>(record.vehicleSpeed), 'f', 1) +
                       QString::fromUtf8(texts::kKmh);
  if (VehicleSpeed->text() != text) VehicleSpeed->setText(text);
}

void TOnlineForm::onDisconnecting() {
  StopAExecute();
  setLinkUp(false);
}

void TOnlineForm::onTelemetry(std::span<const std::uint8_t> infoPacket) {
  if (isPlaying()) return;  // the record belongs to the player while a log plays
  setLinkUp(true);
  TelemetryInputs inputs;
  inputs.mapSensor = m_app.options().mapSensor;
  inputs.vehicleSpeed = m_app.link().gps().speedKmh();
  inputs.labelCount = m_online.labelCounter();
  // A packet that does not decode into a record leaves the views untouched.
  if (!InfoPacketProcess(infoPacket, inputs, m_clock, m_online.record())) return;
  ShowOnlineData();
  if (m_app.ParamsForm != nullptr) m_app.ParamsForm->autoCalibrHandover(m_online.record());
}

void TOnlineForm::onAnalyzerBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  // Every byte is recorded; only the last one of a chunk reaches the chart.
  m_analyzerSample = bytes.back();
  if (m_oscWriter.isOpen()) recordSamples(bytes);
  scheduleAnalyzerRedraw();
}

void TOnlineForm::onAnalyzerSwitched(bool on) {
  m_analyzerOn = on;
  applyPageVisibility();
  ClearGraphExecute();
}

// --- window events ---

void TOnlineForm::closeEvent(QCloseEvent* event) {
  if (m_app.Main != nullptr) m_app.Main->setTag(1, 0);
  event->accept();
}

void TOnlineForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page matches the mode: the analyzer page when it is on, else the dials.
  PageControl->setCurrentWidget(m_analyzerOn ? Analisator : Pribor);
  if (m_chartDirty && GraphOnline->isVisible()) flushChart();
}

void TOnlineForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize now = event->size();
  const QSize before = m_lastSize;
  m_lastSize = now;
  // A maximised or full-screen window takes the screen's shape; the dials fit into it.
  if (m_adjustingSize || !before.isValid() || isMaximized() || isFullScreen()) return;
  // Keep the window's proportions: a new height sets the width, else a new width the height.
  QSize wanted = now;
  // Example: a height going from 500 to 600 gives a width of 960; a width of 800 alone gives a
  // height of 500, since 0.625 is 1 / 1.6.
  if (now.height() != before.height()) {
    wanted.setWidth(static_cast<int>(1.6 * now.height()));
  } else if (now.width() != before.width()) {
    wanted.setHeight(static_cast<int>(0.625 * now.width()));
  }
  if (wanted != now) {
    m_adjustingSize = true;  // the correction's own resize must not start another
    resize(wanted);
    // The stored size is the one actually granted, which can differ from the wanted one, so the
    // next resize compares against reality.
    m_lastSize = size();
    m_adjustingSize = false;
  }
}

void TOnlineForm::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  FormMouseLeave();
}

bool TOnlineForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Pribor && event->type() == QEvent::Resize) {
    layoutDials();
    // Returning false lets the dial page handle its own resize as well.
    return false;
  }
  if (watched == Extras && event->type() == QEvent::Leave) {
    FormMouseLeave();
  } else if (event->type() == QEvent::MouseButtonPress) {
    const auto* e = static_cast<QMouseEvent*>(event);
    const ErrorCounter counters[] = {ErrorCounter::AdvanceLimited, ErrorCounter::MapSensor,
                                     ErrorCounter::ReferencePin, ErrorCounter::Watchdog};
    int i = 0;
    for (const auto& row : online_table::kLamps) {
      if (!row.error) continue;
      const ErrorCounter counter = counters[i++];
      if (watched == m_counterLabels.value(QString::fromUtf8(row.counter))) {
        // Any other button falls through to the label's own handling; the match still ends the
        // search.
        if (e->button() == Qt::RightButton) {  // ErrorZero: only the right button
          m_online.ErrorZero(counter);
          showCounters();
        }
        return false;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelt
