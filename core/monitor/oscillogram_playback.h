#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "monitor/live_history.h"
#include "monitor/log_playback.h"
#include "monitor/oscillogram_reader.h"
#include "monitor/playback_cursor.h"

namespace zelt {

struct OscillogramStep {
  PlaybackOutcome outcome = PlaybackOutcome::Ignored;
  std::uint8_t sample = 0;  // the analyzer sample to show next
};

// The analyzer window for a paused position s: samples s − 42 .. s − 2 for the 41 history slots
// (0 before the start of the file), and sample s − 1 (or 0) as the current sample that the
// redraw then appends.
struct OscillogramWindow {
  PlaybackOutcome outcome = PlaybackOutcome::Ignored;
  std::array<std::uint8_t, kHistoryLength> samples{};
  std::uint8_t current = 0;
};

// The file side of oscillogram playback.
class OscillogramPlayback {
 public:
  [[nodiscard]] LogOpenResult start(const std::filesystem::path& path);
  void stop();

  [[nodiscard]] bool isPlaying() const { return m_cursor.isPlaying(); }
  [[nodiscard]] bool isPaused() const { return m_cursor.isPaused(); }
  bool PauseAExecute() { return m_cursor.togglePause(); }
  [[nodiscard]] std::int64_t position() const { return m_cursor.position(); }
  [[nodiscard]] std::int64_t count() const { return m_cursor.count(); }

  OscillogramStep playStep();
  // Only while paused: the position takes the slider's value and the window is rebuilt there.
  OscillogramWindow PacketSliderChangedValue(std::int64_t value);
  OscillogramWindow rebuildAt(std::int64_t s);

 private:
  OscillogramReader m_reader;
  PlaybackCursor m_cursor;
};

}  // namespace zelt
