#include "link/controller_link.h"

#include <algorithm>

#include "text/link_texts.h"

namespace zelt {

ControllerLink::ControllerLink(SerialPort& port, Timer& watchdog, Timer& quietTimer,
                               CalibrationSet& calibration, ParamImage& params)
    : m_port(port),
      m_watchdog(watchdog),
      m_quietTimer(quietTimer),
      m_calibration(calibration),
      m_params(params) {}

void ControllerLink::addObserver(LinkObserver* observer) {
  if (observer != nullptr && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
    m_observers.push_back(observer);
  }
}

void ControllerLink::removeObserver(LinkObserver* observer) {
  std::erase(m_observers, observer);
}

void ControllerLink::DataWrite(std::span<const std::uint8_t> payload) {
  if (!m_port.isOpen()) {
    return;
  }
  if (m_bootMode) {
    m_port.write(payload);
  } else {
    const Bytes frame = buildFrame(payload);
    const std::string line = sendLogLine(frame);
    notify([&](LinkObserver& o) { o.onSendLogLine(""); });
    notify([&](LinkObserver& o) { o.onSendLogLine(line); });
    m_port.purgeInput();
    m_port.write(frame);
  }
  m_window.clear();
  // Bytes received after this send never join those received before it.
  m_bootTailSize = 0;
}

void ControllerLink::sendCommand(std::initializer_list<std::uint8_t> head,
                                 std::span<const std::uint8_t> tail, int expected) {
  std::size_t n = 0;
  for (std::uint8_t b : head) {
    m_sendBuffer[n++] = b;
  }
  const std::size_t room = m_sendBuffer.size() - n;
  const std::size_t take = std::min(tail.size(), room);
  std::copy_n(tail.begin(), take, m_sendBuffer.begin() + static_cast<std::ptrdiff_t>(n));
  n += take;
  m_sendLength = static_cast<int>(n);
  m_expected = expected;
  DataWrite(lastCommand());
}

void ControllerLink::resend() { DataWrite(lastCommand()); }

void ControllerLink::ComPortRxChar(std::size_t count) {
  m_watchdog.stop();
  std::array<std::uint8_t, kReceiveWindowSize> chunk{};
  const std::size_t want = std::min(count, chunk.size());
  std::size_t got = want > 0 ? m_port.read(chunk.data(), want) : 0;
  got = std::min(got, want);
  if (got > 0) {
    DataRecived(std::span(chunk).first(got));
  }
  // A handler may have closed the port (a rejected controller, a disconnect): a watchdog on a
  // closed port would only reset the interface again and again.
  if (m_port.isOpen()) {
    m_watchdog.start(kWatchdogMs);
  }
}

void ControllerLink::DataRecived(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) {
    return;
  }
  if (m_bootMode) {
    bootLoaderChunk(chunk);
    return;
  }
  if (m_analyzerStream) {
    notify([&](LinkObserver& o) { o.onAnalyzerBytes(chunk); });
    return;
  }
  m_window.append(chunk.first(std::min(chunk.size(), kReceiveWindowSize)));
  // Every complete frame of the chunk counts, in order. A send clears the window, so the
  // bytes after a frame whose handler sent a command are gone with it: they arrived before
  // that command and cannot be its reply.
  while (const auto frame = m_window.takeFrame()) {
    DataProcessing(*frame);
    if (!m_port.isOpen() || m_bootMode || m_analyzerStream) {
      // The handler closed the link or left the framed mode: nothing more is frames for it.
      m_window.clear();
      break;
    }
  }
}

void ControllerLink::DataProcessing(std::span<const std::uint8_t> frame) {
  const int length = frame[0];
  if (length <= 2) {
    return;
  }
  // The reply record: the length byte, the code and the data bytes, without the checksum. A
  // copy, since a handler's send clears the window the frame lies in.
  std::array<std::uint8_t, kReceiveWindowSize> record{};
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length - 1), frame.size());
  std::copy_n(frame.begin(), count, record.begin());
  const int code = record[1];
  const auto data = std::span<const std::uint8_t>(record).subspan(2, count - 2);

  if (code != m_expected) {
    if (++m_mismatch >= 5) {
      m_mismatch = 0;
      resend();
    }
    return;
  }
  m_mismatch = 0;

  switch (static_cast<Reply>(code)) {
    case Reply::Telemetry:
      notify([&](LinkObserver& o) { o.onTelemetry(data); });
      break;
    case Reply::ParamsRead:
      handleParams(data);
      break;
    case Reply::ParamsWrite:
      m_expected = static_cast<int>(Reply::Telemetry);
      notify([](LinkObserver& o) { o.onParamsWritten(); });
      break;
    case Reply::ModeSet:
      m_expected = static_cast<int>(Reply::Telemetry);
      break;
    case Reply::PageRead:
      handlePageRead(data);
      break;
    case Reply::PageWrite:
      handlePageWrite();
      break;
    case Reply::ShortTableRead:
      handleShortTableRead(data);
      break;
    case Reply::ShortTableWrite:
      handleShortTableWrite();
      break;
    case Reply::Identify:
      handleIdentification(std::span<const std::uint8_t>(record).subspan(1, count - 1));
      break;
    case Reply::Repeat:
      resend();
      break;
    default:
      break;  // an expected code without a handler is only acknowledged
  }
}

std::optional<std::string> ControllerLink::sendHexText(std::string_view text) {
  text = text.substr(0, 128);
  if (text.empty()) {
    return std::nullopt;
  }
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::array<std::uint8_t, 64> bytes{};
  std::size_t converted = 0;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::string_view pair = text.substr(i, 2);
    int value = 0;
    for (char c : pair) {
      const int digit = hexValue(c);
      if (digit < 0) {
        return std::string(texts::kNotAnIntegerPrefix) + "0x" + std::string(pair) + texts::kNotAnIntegerSuffix;
      }
      value = value * 16 + digit;
    }
    bytes[converted++] = static_cast<std::uint8_t>(value);
  }
  if (!m_port.isOpen()) {
    return std::nullopt;
  }
  m_expected = bytes[0];
  m_latch = false;
  DataWrite(std::span(bytes).first(text.size() / 2));
  return std::nullopt;
}

void ControllerLink::gpsBytesReceived() {
  if (m_gpsPort == nullptr) {
    return;
  }
  std::array<std::uint8_t, 256> buf{};
  for (int guard = 0; guard < 64; ++guard) {
    const std::size_t n = m_gpsPort->read(buf.data(), buf.size());
    if (n == 0) {
      break;
    }
    m_gps.feed(std::string_view(reinterpret_cast<const char*>(buf.data()), std::min(n, buf.size())));
  }
}

void ControllerLink::controlsChanged() {
  notify([](LinkObserver& o) { o.onControlsChanged(); });
}

void ControllerLink::closePort() {
  // A port that keeps claiming to be open after a few closes is left alone.
  for (int i = 0; i < 8 && m_port.isOpen(); ++i) {
    m_port.close();
  }
}

}  // namespace zelt
