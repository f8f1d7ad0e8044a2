#include <algorithm>

#include "link/controller_link.h"
#include "link/firmware_image.h"
#include "text/link_texts.h"

namespace zelt {
namespace {

constexpr std::uint8_t kAck = 'Q';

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
  DataWrite(std::span<const std::uint8_t>(m_firmware).subspan(position, count));
}

void ControllerLink::bootLoaderByte(std::uint8_t byte) {
  const std::array<std::uint8_t, 1> ack = {kAck};
  if (m_bootIdent) {
    DataWrite(ack);
    if (++m_bootIdentCount >= 4) {
      m_bootIdent = false;
      m_bootSpoken = true;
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
  // Until the boot loader has said "B" and its four identification bytes in this update, the
  // line may still carry a running controller's telemetry: none of it is a request.
  if (!m_bootSpoken) {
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
