/*
 * Plays an oscillogram with an OscillogramReader and a PlaybackCursor. It returns samples for the
 * caller to draw instead of writing into shared data, and a paused slider move returns a whole
 * window rebuilt from the file.
 */
#include "monitor/oscillogram_playback.h"

#include <algorithm>

namespace zelt {

LogOpenResult OscillogramPlayback::start(const std::filesystem::path& path) {
  // No calibration set is involved, so a restart only closes any earlier file and resets the
  // cursor.
  stop();
  LogOpenResult opened = m_reader.open(path);
  if (opened.ok) {
    m_cursor.begin(m_reader.sampleCount());
  }
  return opened;
}

void OscillogramPlayback::stop() {
  m_reader.close();
  m_cursor.end();
}

OscillogramStep OscillogramPlayback::playStep() {
  if (!m_cursor.isPlaying()) {
    return {};
  }
  if (m_cursor.atEnd()) {
    return {PlaybackOutcome::Finished, 0};
  }
  OscillogramStep step{PlaybackOutcome::Shown, 0};
  if (!m_reader.readSample(m_cursor.position(), step.sample)) {
    return {PlaybackOutcome::ReadFailed, 0};
  }
  m_cursor.advance();
  return step;
}

OscillogramWindow OscillogramPlayback::PacketSliderChangedValue(std::int64_t value) {
  if (!m_cursor.isPlaying() || !m_cursor.isPaused()) {
    return {};
  }
  m_cursor.moveTo(value);
  return rebuildAt(m_cursor.position());
}

OscillogramWindow OscillogramPlayback::rebuildAt(std::int64_t s) {
  if (!m_cursor.isPlaying()) {
    return {};
  }
  s = std::clamp<std::int64_t>(s, 0, m_cursor.count());
  OscillogramWindow window;
  for (std::int64_t n = static_cast<std::int64_t>(kHistoryLength); n >= 1; --n) {
    const auto slot = static_cast<std::size_t>(static_cast<std::int64_t>(kHistoryLength) - n);
    const std::int64_t d = s - n;
    // Slots before the start of the file keep the zero the window was built with. For s = 2 only
    // the last slot is read, getting sample 0, and current gets sample 1.
    if (d > 0 && !m_reader.readSample(d - 1, window.samples[slot])) {
      return {PlaybackOutcome::ReadFailed, {}, 0};
    }
  }
  if (s >= 1 && !m_reader.readSample(s - 1, window.current)) {
    return {PlaybackOutcome::ReadFailed, {}, 0};
  }
  window.outcome = PlaybackOutcome::Shown;
  return window;
}

}  // namespace zelt
