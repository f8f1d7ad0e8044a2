#include "link/frame.h"

#include <algorithm>
#include <cstring>

#include "text/link_texts.h"

namespace zelt {

Bytes buildFrame(std::span<const std::uint8_t> payload) {
  // Header, length, payload, two checksum bytes: sized once and filled in place.
  Bytes frame(kFrameHeader.size() + 1 + payload.size() + 2);
  auto out = std::copy(kFrameHeader.begin(), kFrameHeader.end(), frame.begin());
  const auto length = static_cast<std::uint8_t>(payload.size() + 2);
  *out++ = length;
  unsigned sum = length;
  for (std::uint8_t b : payload) {
    *out++ = b;
    sum += b;
  }
  *out++ = static_cast<std::uint8_t>(sum & 0xFF);
  *out = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
  return frame;
}

std::string sendLogLine(std::span<const std::uint8_t> frame) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = texts::kSendLogPrefix;
  line.reserve(line.size() + frame.size() * 3);
  for (std::uint8_t b : frame) {
    line.push_back(kHex[b >> 4]);
    line.push_back(kHex[b & 0x0F]);
    line.push_back(',');
  }
  return line;
}

void ReceiveWindow::append(std::span<const std::uint8_t> chunk) {
  if (chunk.size() >= kReceiveWindowSize) {
    std::copy(chunk.end() - kReceiveWindowSize, chunk.end(), m_bytes.begin());
    return;
  }
  const std::size_t n = chunk.size();
  std::memmove(m_bytes.data(), m_bytes.data() + n, kReceiveWindowSize - n);
  std::copy(chunk.begin(), chunk.end(), m_bytes.end() - static_cast<std::ptrdiff_t>(n));
}

std::optional<std::size_t> ReceiveWindow::findFrame() const {
  constexpr std::size_t kHeaderLength = kFrameHeader.size();
  for (std::size_t k = 0; k < kReceiveWindowSize - kHeaderLength - 1; ++k) {
    if (m_bytes[k] != kFrameHeader[0] || m_bytes[k + 1] != kFrameHeader[1] ||
        m_bytes[k + 2] != kFrameHeader[2] || m_bytes[k + 3] != kFrameHeader[3]) {
      continue;
    }
    const std::size_t length = m_bytes[k + 4];
    // The whole frame, checksum included, must lie inside the window.
    if (length >= kReceiveWindowSize - (kHeaderLength + k)) {
      continue;
    }
    unsigned sum = 0;
    for (std::size_t i = k + 4; i <= k + length + 2; ++i) {
      sum += m_bytes[i];
    }
    const unsigned expected = 256u * m_bytes[k + length + 4] + m_bytes[k + length + 3];
    if (sum == expected) {
      return k + 4;
    }
  }
  return std::nullopt;
}

}  // namespace zelt
