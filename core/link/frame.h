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

// The received bytes not taken yet, oldest first: what followed the last frame taken, and the
// newest chunk. A frame is at most 96 bytes long (header, length byte of at most 91, payload,
// checksum) and is found as soon as its last byte is held. Every complete valid frame is taken,
// earliest first; the bytes up to its end go with it, those after it wait for the next scan.
// Clearing drops everything held (a send, the connect operation).
class ReceiveWindow {
 public:
  // Appends a chunk of at most 96 bytes (of a longer one, the last 96). Of the bytes held
  // before, only the most recent 96 are kept: no frame can reach further back than that.
  void append(std::span<const std::uint8_t> chunk);
  // The earliest complete frame with a valid length and checksum, from its length byte to its
  // checksum's high byte; the bytes up to its end are dropped. The span stays valid until the
  // next append.
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> takeFrame();
  void clear() {
    m_begin = 0;
    m_end = 0;
  }
  [[nodiscard]] std::span<const std::uint8_t> held() const {
    return std::span<const std::uint8_t>(m_bytes).subspan(m_begin, m_end - m_begin);
  }

 private:
  std::array<std::uint8_t, 2 * kReceiveWindowSize> m_bytes{};
  std::size_t m_begin = 0;  // first byte held
  std::size_t m_end = 0;    // one past the last byte held
};

}  // namespace zelt
