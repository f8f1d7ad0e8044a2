#pragma once

#include <cstdint>
#include <filesystem>

#include "maps/calibration_set.h"
#include "monitor/log_reader.h"
#include "monitor/online_data.h"
#include "monitor/playback_cursor.h"
#include "util/bytes.h"

namespace zelt {

enum class PlaybackOutcome {
  Shown,       // a record went through the per-record update
  Finished,    // the position reached the end: stop the playback
  ReadFailed,  // the file could not be read (it shrank or vanished): stop the playback
  Ignored,     // not playing, or a slider move while not paused
};

struct LogPlaybackStep {
  PlaybackOutcome outcome = PlaybackOutcome::Ignored;
  ShowResult show;
};

// The file side of log playback: which record comes next, what it does to the calibration set
// and how the history is rebuilt for a paused slider position. Pacing is the caller's.
class LogPlayback {
 public:
  // Opens and checks the log, then shows its calibration set, if it carries one, in place of the
  // current one until stop(). A refused or unreadable file leaves the calibration set untouched.
  [[nodiscard]] LogOpenResult start(const std::filesystem::path& path, CalibrationSet& calibration);
  // Closes the log and puts back the calibration set that was there before a log's own set
  // replaced it. Edits made while a log without a set played are kept.
  void stop(CalibrationSet& calibration);

  [[nodiscard]] bool isPlaying() const { return m_cursor.isPlaying(); }
  [[nodiscard]] bool isPaused() const { return m_cursor.isPaused(); }
  bool PauseAExecute() { return m_cursor.togglePause(); }
  [[nodiscard]] std::int64_t position() const { return m_cursor.position(); }
  [[nodiscard]] std::int64_t count() const { return m_cursor.count(); }
  [[nodiscard]] bool carriesCalibration() const { return m_reader.hasCalibration(); }

  // A normal step: the record at the position becomes the current record and is shown, and the
  // position moves on.
  LogPlaybackStep playStep(OnlineData& online);
  // Only while paused: the position takes the slider's value and the history is rebuilt to end
  // there (rebuildAt).
  LogPlaybackStep PacketSliderChangedValue(std::int64_t value, OnlineData& online);
  // The history becomes records s − 41 .. s − 1 (empty slots before the start of the log) and
  // the current record record s − 1, shown through the per-record update; s = 0 shows a cleared
  // record.
  LogPlaybackStep rebuildAt(std::int64_t s, OnlineData& online);

 private:
  LogReader m_reader;
  PlaybackCursor m_cursor;
  Bytes m_calibrationBackup;
};

}  // namespace zelt
