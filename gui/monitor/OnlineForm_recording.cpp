// Log and oscillogram recording of the live window, and the analyzer page's history and redraw.
#include <qcustomplot.h>
#include <QAction>
#include <QFileInfo>

#include "OnlineForm_f.h"
#include "log_captions.h"
#include "online_chart.h"
#include "shell/app_context.h"

namespace zelt {

// Asks for a path only when the chooseSaveFile callback is set, and stops without recording when
// the dialog returns an empty path, as on cancel.
void TOnlineForm::RecAExecute() {
  if (!chooseSaveFile) return;
  QString path = chooseSaveFile(QString::fromUtf8(log_text::kSaveDialogTitle), logFilter());
  if (path.isEmpty()) return;
  // A path with no suffix gets one from the current mode. For example, "run1" becomes "run1.zfo"
  // in oscillogram mode and "run1.zfl" otherwise.
  if (QFileInfo(path).suffix().isEmpty()) {
    path += m_app.options().oscill ? QStringLiteral(".zfo") : QStringLiteral(".zfl");
  }
  // The folder is kept in m_saveDir, which saveState writes as the save dialog's starting folder.
  m_saveDir = QFileInfo(path).absolutePath();
  startRecording(path);
}

// Any running playback or recording is stopped first. The oscillogram writer or the log writer is
// then chosen by options().oscill at this moment. Returns false and shows the writer's error when
// the file cannot be created.
bool TOnlineForm::startRecording(const QString& path) {
  if (isPlaying() || isRecording()) StopAExecute();
  FileWriteResult created;
  if (m_app.options().oscill) {
    created = m_oscWriter.create(path.toStdString());
  } else {
    // The map's calibration goes into the log only when saveUozInLog is set; otherwise the writer
    // gets nullptr.
    const CalibrationSet* calibration = m_app.options().saveUozInLog ? &m_app.map().calibration() : nullptr;
    created = m_logWriter.create(path.toStdString(), calibration);
    // lastRecordedLog changes only for a log file that opened, never for an oscillogram.
    if (created.ok) m_app.lastRecordedLog = path;
  }
  if (!created.ok) {
    // Action states are refreshed even on failure, because the earlier StopAExecute may have ended
    // a recording or playback.
    updateActionStates();
    if (showMessage) showMessage(QString::fromStdString(created.error));
    return false;
  }
  // On success, the label counter restarts and firmware writing and the link's oscillogram mode
  // are switched off. updateActionStates then re-reads isRecording().
  m_online.resetLabelCounter();
  m_app.link().setWriteFirmwareEnabled(false);
  m_app.link().setOscillEnabled(false);
  updateActionStates();
  return true;
}

void TOnlineForm::LabelExecute() {
  // Beeps at 1300 for 200 only when the label was taken and a beep callback is set.
  if (m_online.LabelExecute(isRecording()) && beep) beep(1300, 200);
}

void TOnlineForm::recordSamples(std::span<const std::uint8_t> samples) {
  const FileWriteResult written = m_oscWriter.append(samples);
  // The first failed append stops recording and reports the writer's error.
  if (!written.ok) {
    StopAExecute();
    if (showMessage) showMessage(QString::fromStdString(written.error));
  }
}

// --- the analyzer history ---

void TOnlineForm::resetAnalyzerHistory() {
  // Each channel is laid flat at its low level 2k: channel 0 at 0, channel 1 at 2, and so on.
  for (std::size_t k = 0; k < m_analyzerHistory.size(); ++k) m_analyzerHistory[k].fill(2.0 * k);
}

void TOnlineForm::setAnalyzerSlot(std::size_t slot, std::uint8_t sample) {
  // Each channel on its own band: low at 2k, high at 2k + 1.
  for (std::size_t k = 0; k < m_analyzerHistory.size(); ++k) {
    // Bit k of the sample lifts channel k by one. For example, sample 0b101 over three channels
    // gives 1, 2 and 5.
    m_analyzerHistory[k][slot] = 2.0 * k + ((sample >> k) & 1);
  }
}

void TOnlineForm::applyOscillogramWindow(const OscillogramWindow& window) {
  // An ignored window leaves the history as it is and draws nothing.
  if (window.outcome == PlaybackOutcome::Ignored) return;
  // After all slots are filled from the window, analyzerRedraw shifts them left by one and writes
  // window.current into the last slot, so slot 0 of the window drops out.
  for (std::size_t slot = 0; slot < kHistoryLength; ++slot) setAnalyzerSlot(slot, window.samples[slot]);
  m_analyzerSample = window.current;
  analyzerRedraw();
}

void TOnlineForm::scheduleAnalyzerRedraw() {
  // A burst of chunks before the event loop runs again yields one redraw.
  if (!m_analyzerTimer.isActive()) m_analyzerTimer.start();
}

void TOnlineForm::flushAnalyzer() {
  // Redraws only when a scheduled redraw is still pending.
  if (m_analyzerTimer.isActive()) analyzerRedraw();
}

void TOnlineForm::analyzerRedraw() {
  // Stopping the timer first keeps a pending scheduled redraw from shifting the history a second
  // time.
  m_analyzerTimer.stop();
  for (auto& channel : m_analyzerHistory) std::copy(channel.begin() + 1, channel.end(), channel.begin());
  setAnalyzerSlot(kHistoryLength - 1, m_analyzerSample);
  // The history advances even with m_noGraph set; only the plotting is skipped.
  if (m_noGraph) return;
  QVector<double> keys(static_cast<int>(kHistoryLength));
  for (int i = 0; i < keys.size(); ++i) keys[i] = i;
  // Both counts bound the loop, so channels without a series, or series without a channel, are
  // skipped.
  for (std::size_t k = 0;
       k < m_analyzerHistory.size() && k < static_cast<std::size_t>(m_analyzerSeries.size()); ++k) {
    const auto& values = m_analyzerHistory[k];
    // The keys run 0, 1, 2, … upward, so the data is passed as already sorted.
    m_analyzerSeries[static_cast<int>(k)]->setData(keys, QVector<double>(values.begin(), values.end()), true);
  }
  // A queued replot is deferred to the event loop, where several requests merge into one.
  AnalysOnline->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace zelt
