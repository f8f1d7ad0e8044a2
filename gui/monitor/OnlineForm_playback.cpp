// Log and oscillogram playback of the live window: the actions, the pacing timer, pause and the
// slider. The file side (format check, record reads, the paused rebuild) is LogPlayback's and
// OscillogramPlayback's; this file only paces them on the UI thread and shows the results.
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <climits>

#include "OnlineForm_f.h"
#include "log_captions.h"
#include "maps/UOZForm_f.h"
#include "maps/UOZHistory.h"
#include "shell/app_context.h"
#include "text/history_texts.h"
#include "text/monitor_texts.h"
#include "text/shell_texts.h"

namespace zelt {

QString TOnlineForm::logFilter() const {
  return QString::fromUtf8(m_app.options().oscill ? log_text::kOscillogramFilter : log_text::kLogFilter);
}

std::int64_t TOnlineForm::playPosition() const {
  return m_oscPlayback.isPlaying() ? m_oscPlayback.position() : m_playback.position();
}

int TOnlineForm::stepDelayMs() const {
  return playbackStepDelayMs(Speed->value());
}

void TOnlineForm::PlayAExecute() {
  if (!chooseOpenFile) return;
  const QString path = chooseOpenFile(QString::fromUtf8(log_text::kOpenDialogTitle), logFilter());
  if (path.isEmpty()) return;
  m_openDir = QFileInfo(path).absolutePath();
  startPlayback(path);
}

bool TOnlineForm::startPlayback(const QString& path) {
  if (isPlaying() || isRecording()) StopAExecute();
  const bool oscillogram = m_app.options().oscill;
  if (!oscillogram && m_app.UOZForm != nullptr) m_app.UOZForm->history().begin();
  const LogOpenResult opened = oscillogram ? m_oscPlayback.start(path.toStdString())
                                           : m_playback.start(path.toStdString(), m_app.map().calibration());
  if (!opened.ok) {
    StopAExecute();
    if (showMessage) showMessage(QString::fromStdString(opened.error));
    return false;
  }
  m_playPath = path;
  // The log's own calibration set, if it carries one, is on view while it plays.
  if (!oscillogram && m_playback.carriesCalibration()) {
    m_originBeforePlay = m_app.curveOrigin();
    m_app.curveOrigin().loadedFrom(CurveSource::Log, QFileInfo(path).fileName().toStdString());
  }
  if (!oscillogram && m_app.UOZForm != nullptr) {
    m_app.UOZForm->refreshCurves();
    m_app.UOZForm->history().record(
        QString::fromUtf8(text::kStepPlaybackStart.data(), text::kStepPlaybackStart.size()) +
        QFileInfo(path).fileName());
  }
  m_app.link().setWriteFirmwareEnabled(false);
  m_app.link().setPortOnEnabled(false);
  m_app.link().setOscillEnabled(false);
  updateActionStates();
  if (m_app.options().clearGraphOnline) ClearGraphExecute();
  const std::int64_t count = oscillogram ? m_oscPlayback.count() : m_playback.count();
  {
    const QSignalBlocker block(PacketSlider);
    PacketSlider->setMaximum(static_cast<int>(std::min<std::int64_t>(count, INT_MAX)));
  }
  setSliderValue(0);
  scheduleStep(0);
  return true;
}

void TOnlineForm::scheduleStep(int delayMs) {
  m_playTimer.start(delayMs);
}

void TOnlineForm::playStepNow() {
  m_playTimer.stop();
  if (!isPlaying() || isPaused()) return;
  PlaybackOutcome outcome = PlaybackOutcome::Ignored;
  if (m_oscPlayback.isPlaying()) {
    const OscillogramStep step = m_oscPlayback.playStep();
    outcome = step.outcome;
    if (outcome == PlaybackOutcome::Shown) {
      m_analyzerSample = step.sample;
      analyzerRedraw();
    }
  } else {
    const LogPlaybackStep step = m_playback.playStep(m_online);
    outcome = step.outcome;
    if (outcome == PlaybackOutcome::Shown) showUpdated(step.show);
  }
  if (outcome == PlaybackOutcome::Finished) {
    StopAExecute();
    return;
  }
  if (outcome == PlaybackOutcome::ReadFailed) {
    StopAExecute();
    if (showMessage) {
      showMessage(
          QString::fromUtf8(kLogReadFailedPrefix.data(), static_cast<int>(kLogReadFailedPrefix.size())) +
          QLatin1Char('"') + m_playPath + QLatin1Char('"'));
    }
    return;
  }
  setSliderValue(playPosition());
  // The delay is taken afresh at every step, so a change of speed acts from the next one.
  scheduleStep(stepDelayMs());
}

void TOnlineForm::PauseAExecute() {
  if (!isPlaying()) return;
  if (m_oscPlayback.isPlaying()) {
    m_oscPlayback.PauseAExecute();
  } else {
    m_playback.PauseAExecute();
  }
  if (isPaused()) {
    m_playTimer.stop();
  } else {
    scheduleStep(stepDelayMs());
  }
  updateActionStates();
}

void TOnlineForm::PacketSliderChangedValue(int value) {
  showSliderCaption(value);
  if (!isPlaying() || !isPaused()) return;
  if (m_oscPlayback.isPlaying()) {
    applyOscillogramWindow(m_oscPlayback.PacketSliderChangedValue(value));
    return;
  }
  const LogPlaybackStep step = m_playback.PacketSliderChangedValue(value, m_online);
  if (step.outcome == PlaybackOutcome::Shown) showUpdated(step.show);
}

void TOnlineForm::setSliderValue(std::int64_t value) {
  // The steps move the slider without counting as a user's move.
  const int v = static_cast<int>(std::min<std::int64_t>(value, INT_MAX));
  {
    const QSignalBlocker block(PacketSlider);
    PacketSlider->setValue(v);
  }
  showSliderCaption(v);
}

void TOnlineForm::showSliderCaption(int value) {
  // The caption tells the position in a log while it plays; an oscillogram's is not shown, and
  // a finished or stopped playback leaves no "запись 0 из N" behind.
  const bool shown = !m_app.options().oscill && PacketSlider->maximum() > 0 && isPlaying();
  const QString count = QString::number(PacketSlider->maximum());
  const QString text = QString::fromUtf8(shell_text::kRecordOfCount);
  if (shown) {
    // As wide as the caption at the end of the log, so the slider keeps its length while it plays.
    PacketCaption->setMinimumWidth(PacketCaption->fontMetrics().horizontalAdvance(text.arg(count, count)));
  }
  PacketCaption->setText(shown ? text.arg(QString::number(value), count) : QString());
  PacketCaption->setVisible(shown);
}

void TOnlineForm::SliderFWExecute() {
  if (PacketSlider->isEnabled() && PacketSlider->value() < PacketSlider->maximum()) {
    PacketSlider->setValue(PacketSlider->value() + 1);
  }
}

void TOnlineForm::SliderRWExecute() {
  if (PacketSlider->isEnabled() && PacketSlider->value() > PacketSlider->minimum()) {
    PacketSlider->setValue(PacketSlider->value() - 1);
  }
}

void TOnlineForm::StopAExecute() {
  const bool wasPlaying = isPlaying();
  const bool wasRecording = isRecording();
  m_playTimer.stop();
  if (m_logWriter.isOpen()) m_logWriter.close();
  if (m_oscWriter.isOpen()) m_oscWriter.close();
  if (m_oscPlayback.isPlaying()) m_oscPlayback.stop();
  if (m_playback.isPlaying()) {
    // Puts back the calibration set that was there before the log's own replaced it.
    if (m_playback.carriesCalibration()) m_app.curveOrigin() = m_originBeforePlay;
    if (m_app.UOZForm != nullptr) m_app.UOZForm->history().begin();
    m_playback.stop(m_app.map().calibration());
    if (m_app.UOZForm != nullptr) {
      m_app.UOZForm->refreshCurves();
      m_app.UOZForm->history().record(
          QString::fromUtf8(text::kStepPlaybackEnd.data(), text::kStepPlaybackEnd.size()));
    }
  }
  if (PacketSlider != nullptr) setSliderValue(0);
  if (wasPlaying || wasRecording) {
    m_app.link().setWriteFirmwareEnabled(!m_app.options().oscill);
    m_app.link().setOscillEnabled(true);
    // The connect button goes with the play action: on while the controller is not connected.
    m_app.link().setPortOnEnabled(!m_app.port().isOpen());
  }
  updateActionStates();
}

}  // namespace zelt
