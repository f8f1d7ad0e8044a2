#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "util/bytes.h"

namespace zelt {

inline constexpr std::array<std::uint8_t, 4> kFrameHeader = {0x55, 0x00, 0xAA, 0x00};
inline constexpr std::size_t kReceiveWindowSize = 96;

// Header, length byte (payload length + 2), payload, 16-bit sum of the length byte and the
// payload, low byte first.
[[nodiscard]] Bytes buildFrame(std::span<const std::uint8_t> payload);

// The send log line of a frame: the prefix and every byte as two upper-case hex digits and a comma.
[[nodiscard]] std::string sendLogLine(std::span<const std::uint8_t> frame);

// The 96 most recent received bytes, oldest first. Frames are searched for after every
// appended chunk; the earliest valid one is taken and the window is cleared.
class ReceiveWindow {
 public:
  // Shifts the window left by the chunk's length and appends it (at most 96 bytes are kept).
  void append(std::span<const std::uint8_t> chunk);
  // Position of the length byte of the earliest valid frame, if any.
  [[nodiscard]] std::optional<std::size_t> findFrame() const;
  void clear() { m_bytes.fill(0); }
  [[nodiscard]] const std::array<std::uint8_t, kReceiveWindowSize>& bytes() const { return m_bytes; }

 private:
  std::array<std::uint8_t, kReceiveWindowSize> m_bytes{};
};

}  // namespace zelt
