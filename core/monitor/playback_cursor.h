#pragma once

#include <algorithm>
#include <cstdint>

namespace zelt {

// Speed spin edit `Speed`: 0 or less becomes 1.
[[nodiscard]] constexpr int SpeedChange(int speed) {
  return speed <= 0 ? 1 : speed;
}

// Pause between two played records: 2000 ms at speed 1, 40 ms at 50, 20 ms at 100.
[[nodiscard]] constexpr int playbackStepDelayMs(int speed) {
  return 2000 / SpeedChange(speed);
}

// Where a playback stands: the next item to play, the item count, and the pause flag. The
// slider shows the position and may be moved only while paused.
class PlaybackCursor {
 public:
  void begin(std::int64_t count) {
    m_count = std::max<std::int64_t>(count, 0);
    m_position = 0;
    m_paused = false;
    m_playing = true;
  }
  void end() {
    m_playing = false;
    m_paused = false;
    m_position = 0;
    m_count = 0;
  }
  [[nodiscard]] bool isPlaying() const { return m_playing; }
  [[nodiscard]] bool isPaused() const { return m_paused; }
  // "Пауза": only while playing; the new state.
  bool togglePause() {
    if (m_playing) {
      m_paused = !m_paused;
    }
    return m_paused;
  }
  [[nodiscard]] std::int64_t position() const { return m_position; }
  [[nodiscard]] std::int64_t count() const { return m_count; }
  [[nodiscard]] bool atEnd() const { return m_position >= m_count; }
  void advance() { ++m_position; }
  // A slider value within 0..count.
  void moveTo(std::int64_t position) { m_position = std::clamp<std::int64_t>(position, 0, m_count); }

 private:
  std::int64_t m_position = 0;
  std::int64_t m_count = 0;
  bool m_paused = false;
  bool m_playing = false;
};

}  // namespace zelt
