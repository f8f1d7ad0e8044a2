#include <algorithm>

#include "link/controller_link.h"
#include "link/firmware_image.h"
#include "text/link_texts.h"

namespace zelt {
namespace {

constexpr std::uint8_t kAck = 'Q';
// While waiting for "B", bytes that are no request are let pass up to a frame's worth: the rest
// of a frame the controller was sending when BootEnter reached it, noise while it restarts.
constexpr std::size_t kStrayBytesAllowed = kReceiveWindowSize;

}  // namespace

void ControllerLink::startFirmwareUpdate(std::span<const std::uint8_t> firmwareFile) {
  m_firmware = buildFirmwareImage(firmwareFile);
  m_latch = false;
  const bool restart = m_bootMode;

  if (!restart && !m_port.isOpen()) {
    // The controller must hear BootEnter (or be restarted by the user) on an open line.
    if (!m_port.open()) {
      const std::string message = std::string(texts::kPortOpenFailedPrefix) + m_port.name() + ".";
      notify([&](LinkObserver& o) { o.onMessage(message); });
      controlsChanged();
      return;
    }
  }

  if (restart) {
    // Already in the boot loader (after its "E"): it starts again with its own "B".
  } else if (m_chipId == 0) {
    notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareIgnition); });
  } else {
    // The boot loader is entered without waiting for an answer; the expected reply stays.
    const int expected = m_expected;
    const std::array<std::uint8_t, 4> id = {
        static_cast<std::uint8_t>(m_chipId), static_cast<std::uint8_t>(m_chipId >> 8),
        static_cast<std::uint8_t>(m_chipId >> 16), static_cast<std::uint8_t>(m_chipId >> 24)};
    sendCommand({static_cast<std::uint8_t>(Cmd::BootEnter)}, id, expected);
  }

  if (!restart) {
    closePort();
  }
  m_bootMode = true;
  m_bootSpoken = false;
  m_bootFailed = false;
  m_bootIdent = false;
  m_bootIdentCount = 0;
  m_firmwarePos = 0;
  m_firmwareProgress = 0;
  m_firmwareBytesSent = false;
  resetBootReceive();
  m_firmwareProgressMax = static_cast<int>(m_firmware.size() / kFirmwareBlockSize);
  notify([&](LinkObserver& o) { o.onFirmwareProgress(0, m_firmwareProgressMax); });

  if (!m_port.isOpen() && !m_port.open()) {
    const std::string message = std::string(texts::kPortOpenFailedPrefix) + m_port.name() + ".";
    notify([&](LinkObserver& o) { o.onMessage(message); });
  }
  if (m_port.isOpen()) {
    // The update holds the port: a vanishing adapter is reopened, "Отключиться" cancels.
    m_connectWanted = true;
    m_panel.portOnEnabled = false;
    m_panel.portOffEnabled = true;
  }
  controlsChanged();
}

void ControllerLink::cancelFirmwareUpdate() {
  if (!m_bootMode) {
    return;
  }
  endBootLoaderMode();
  PortOFFClick();
}

void ControllerLink::endBootLoaderMode() {
  m_bootMode = false;
  m_bootSpoken = false;
  m_bootFailed = false;
  m_bootIdent = false;
  m_firmwarePos = 0;
  m_firmwareProgress = 0;
  m_firmwareBytesSent = false;
  resetBootReceive();
  notify([&](LinkObserver& o) { o.onFirmwareProgress(0, m_firmwareProgressMax); });
  controlsChanged();
}

FirmwareStage ControllerLink::firmwareStage() const {
  if (!m_bootMode) {
    return FirmwareStage::Idle;
  }
  if (m_bootFailed) {
    return FirmwareStage::LoaderFailed;
  }
  return m_bootSpoken ? FirmwareStage::Sending : FirmwareStage::WaitingForLoader;
}

void ControllerLink::sendFirmwareBytes(std::size_t position) {
  // Never a byte beyond the image: a request that reaches past its end gets what remains.
  if (position >= m_firmware.size()) {
    return;
  }
  const std::size_t count = std::min(kFirmwareBlockSize, m_firmware.size() - position);
  m_firmwareBytesSent = true;
  DataWrite(std::span<const std::uint8_t>(m_firmware).subspan(position, count));
}

void ControllerLink::resetBootReceive() {
  m_quietTimer.stop();
  m_bootHeld.reset();
  m_bootTailSize = 0;
  m_bootStray = 0;
}

// Boot-loader bytes count only when they stand alone on an otherwise quiet line: the boot
// loader sends one byte and waits for the answer. A lone byte is held back for the quiet
// interval; anything that follows it within that time, a chunk of several bytes, or a frame
// header means that the controller still runs its program and streams telemetry.
void ControllerLink::bootLoaderChunk(std::span<const std::uint8_t> chunk) {
  if (bootHeaderSeen(chunk)) {
    bootLoaderAbsent();
    return;
  }
  if (m_bootHeld) {
    m_quietTimer.stop();
    m_bootHeld.reset();
    bootBytesNotAlone(1 + chunk.size());
    return;
  }
  if (chunk.size() == 1) {
    m_bootHeld = chunk.front();
    m_quietTimer.start(kBootQuietMs);
    return;
  }
  bootBytesNotAlone(chunk.size());
}

void ControllerLink::bootQuietElapsed() {
  m_quietTimer.stop();
  if (!m_bootHeld) {
    return;
  }
  const std::uint8_t byte = *m_bootHeld;
  m_bootHeld.reset();
  if (!m_bootMode || !m_port.isOpen()) {
    return;
  }
  if (m_port.bytesWaiting() > 0) {
    // More came while the tick was on its way: the byte was not alone. The bytes waiting are
    // judged when they are read.
    bootBytesNotAlone(1);
    return;
  }
  bootLoaderByte(byte);
}

bool ControllerLink::bootHeaderSeen(std::span<const std::uint8_t> chunk) {
  // The bytes since our last send, joined with the tail of the chunks before: a header split
  // over two chunks is found too.
  std::array<std::uint8_t, 3 + kReceiveWindowSize> joined{};
  std::copy_n(m_bootTail.begin(), m_bootTailSize, joined.begin());
  const std::size_t n = std::min(chunk.size(), kReceiveWindowSize);
  std::copy_n(chunk.begin(), n, joined.begin() + static_cast<std::ptrdiff_t>(m_bootTailSize));
  const auto all = std::span<const std::uint8_t>(joined).first(m_bootTailSize + n);
  const bool seen =
      std::search(all.begin(), all.end(), kFrameHeader.begin(), kFrameHeader.end()) != all.end();
  m_bootTailSize = std::min<std::size_t>(all.size(), m_bootTail.size());
  std::copy(all.end() - static_cast<std::ptrdiff_t>(m_bootTailSize), all.end(), m_bootTail.begin());
  return seen;
}

void ControllerLink::bootBytesNotAlone(std::size_t count) {
  if (m_bootIdent || m_bootSpoken) {
    // The boot loader answers each of our bytes with exactly one of its own.
    bootLoaderAbsent();
    return;
  }
  m_bootStray += count;
  if (m_bootStray > kStrayBytesAllowed) {
    bootLoaderAbsent();
  }
}

// The controller runs its program, not its boot loader: no block goes to it. The update ends,
// the user is told, and the link connects again as after a finished update.
void ControllerLink::bootLoaderAbsent() {
  const bool sent = m_firmwareBytesSent;
  endBootLoaderMode();
  PortOFFClick();
  notify(
      [&](LinkObserver& o) { o.onMessage(sent ? texts::kFirmwareLoaderLeft : texts::kFirmwareNotInLoader); });
  PortONClick();
}

void ControllerLink::bootLoaderByte(std::uint8_t byte) {
  const std::array<std::uint8_t, 1> ack = {kAck};
  if (m_bootIdent) {
    DataWrite(ack);
    if (++m_bootIdentCount >= 4) {
      m_bootIdent = false;
      m_bootSpoken = true;
      // A boot loader that has (re)started takes the image from its beginning, whatever was
      // sent before.
      m_firmwarePos = 0;
      m_firmwareProgress = 0;
      notify([&](LinkObserver& o) { o.onFirmwareProgress(0, m_firmwareProgressMax); });
      controlsChanged();
    }
    return;
  }
  if (byte == 'B') {
    DataWrite(ack);
    m_bootIdent = true;
    m_bootIdentCount = 0;
    m_bootSpoken = false;
    m_bootFailed = false;
    controlsChanged();
    return;
  }
  // Until the boot loader has said "B" and its four identification bytes in this update, no
  // byte is a request.
  if (!m_bootSpoken) {
    bootBytesNotAlone(1);
    return;
  }
  switch (byte) {
    case 'K':
      sendFirmwareBytes(m_firmwarePos);
      m_firmwarePos += kFirmwareBlockSize;
      ++m_firmwareProgress;
      notify([&](LinkObserver& o) { o.onFirmwareProgress(m_firmwareProgress, m_firmwareProgressMax); });
      break;
    case 'R': sendFirmwareBytes(m_firmwarePos); break;
    case 'E':
      // The boot loader starts again with a new "B"; nothing counts until then.
      m_bootSpoken = false;
      m_bootFailed = true;
      m_bootStray = 0;
      controlsChanged();
      notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareFailed); });
      break;
    case 'F':
      endBootLoaderMode();
      PortOFFClick();
      notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareDone); });
      PortONClick();
      break;
    default: break;
  }
}

}  // namespace zelt
