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
  if (chunk.size() > kReceiveWindowSize) {
    chunk = chunk.last(kReceiveWindowSize);
  }
  // Keep the most recent 96 bytes held at the front, then the chunk behind them.
  const std::size_t keep = std::min(m_end - m_begin, kReceiveWindowSize);
  std::memmove(m_bytes.data(), m_bytes.data() + (m_end - keep), keep);
  std::copy(chunk.begin(), chunk.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(keep));
  m_begin = 0;
  m_end = keep + chunk.size();
}

std::optional<std::span<const std::uint8_t>> ReceiveWindow::takeFrame() {
  constexpr std::size_t kHeaderLength = kFrameHeader.size();
  // A length byte of L means a frame of L + 5 bytes; the largest that fits the 96-byte window.
  constexpr std::size_t kMaxLength = kReceiveWindowSize - kHeaderLength - 1;
  for (std::size_t k = m_begin; k + kHeaderLength < m_end; ++k) {
    if (m_bytes[k] != kFrameHeader[0] || m_bytes[k + 1] != kFrameHeader[1] ||
        m_bytes[k + 2] != kFrameHeader[2] || m_bytes[k + 3] != kFrameHeader[3]) {
      continue;
    }
    const std::size_t length = m_bytes[k + 4];
    // Too long for the window, or not complete yet.
    if (length > kMaxLength || k + length + 4 >= m_end) {
      continue;
    }
    unsigned sum = 0;
    for (std::size_t i = k + 4; i <= k + length + 2; ++i) {
      sum += m_bytes[i];
    }
    const unsigned expected = 256u * m_bytes[k + length + 4] + m_bytes[k + length + 3];
    if (sum == expected) {
      m_begin = k + length + 5;
      return std::span<const std::uint8_t>(m_bytes).subspan(k + 4, length + 1);
    }
  }
  return std::nullopt;
}

}  // namespace zelt
