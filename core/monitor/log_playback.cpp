/*
 * Plays a log by reading records through LogReader into OnlineData's current record and running
 * the per-record update, while PlaybackCursor keeps the position and the pause flag. start swaps
 * in the log's calibration set and stop puts the saved one back, so each start needs a later stop.
 */
#include "monitor/log_playback.h"

#include <algorithm>

namespace zelt {
namespace {

// Errors are not counted while a log plays back, and because recording is off, a label change in
// the log still beeps.
constexpr ShowOptions kPlaybackShow{.counting = false, .recording = false};

}  // namespace

LogOpenResult LogPlayback::start(const std::filesystem::path& path, CalibrationSet& calibration) {
  // Stopping first restores the previous log's calibration set, so the backup taken below is the
  // user's own set and not the previous log's.
  if (m_cursor.isPlaying()) {
    stop(calibration);
  }
  LogOpenResult opened = m_reader.open(path);
  if (!opened.ok) {
    return opened;
  }
  m_calibrationBackup.clear();
  if (m_reader.hasCalibration()) {
    m_calibrationBackup = calibration.curveArrayImage();
    (void)calibration.setFromCurveArrayImage(m_reader.calibrationImage());
  }
  m_cursor.begin(m_reader.recordCount());
  return opened;
}

void LogPlayback::stop(CalibrationSet& calibration) {
  if (!m_calibrationBackup.empty()) {
    (void)calibration.setFromCurveArrayImage(m_calibrationBackup);
    m_calibrationBackup.clear();
  }
  m_reader.close();
  m_cursor.end();
}

LogPlaybackStep LogPlayback::playStep(OnlineData& online) {
  if (!m_cursor.isPlaying()) {
    return {};
  }
  if (m_cursor.atEnd()) {
    return {PlaybackOutcome::Finished, {}};
  }
  // The pause flag is not checked here. After a failed read the position stays on the unread
  // record.
  if (!m_reader.readRecord(m_cursor.position(), online.record())) {
    return {PlaybackOutcome::ReadFailed, {}};
  }
  const ShowResult shown = online.ShowOnlineData(kPlaybackShow);
  m_cursor.advance();
  return {PlaybackOutcome::Shown, shown};
}

LogPlaybackStep LogPlayback::PacketSliderChangedValue(std::int64_t value, OnlineData& online) {
  if (!m_cursor.isPlaying() || !m_cursor.isPaused()) {
    return {};
  }
  m_cursor.moveTo(value);
  return rebuildAt(m_cursor.position(), online);
}

LogPlaybackStep LogPlayback::rebuildAt(std::int64_t s, OnlineData& online) {
  if (!m_cursor.isPlaying()) {
    return {};
  }
  s = std::clamp<std::int64_t>(s, 0, m_cursor.count());
  // Slots 0..40 take records s − 42 .. s − 2; the update below shifts once more and appends
  // record s − 1, so the history ends at the slider's position.
  for (std::int64_t n = static_cast<std::int64_t>(kHistoryLength); n >= 1; --n) {
    const auto slot = static_cast<std::size_t>(static_cast<std::int64_t>(kHistoryLength) - n);
    const std::int64_t d = s - n;
    // online.record() is scratch for every slot. For s = 3 only the last two slots hold records 0
    // and 1. The others get a cleared record, whose history channels are all zero.
    if (d > 0) {
      if (!m_reader.readRecord(d - 1, online.record())) {
        return {PlaybackOutcome::ReadFailed, {}};
      }
    } else {
      online.ClearOnlineData();
    }
    online.setHistorySlot(slot, online.record());
  }
  // This read comes last so that the current record, which the loop overwrote, ends as record s −
  // 1 before the update shifts it in.
  if (s >= 1) {
    if (!m_reader.readRecord(s - 1, online.record())) {
      return {PlaybackOutcome::ReadFailed, {}};
    }
  } else {
    online.ClearOnlineData();
  }
  return {PlaybackOutcome::Shown, online.ShowOnlineData(kPlaybackShow)};
}

}  // namespace zelt
