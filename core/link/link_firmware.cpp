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
  notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareWarning); });

  if (m_chipId == 0) {
    notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareIgnition); });
  } else {
    // The boot loader is entered without waiting for an answer; the expected reply stays.
    const int expected = m_expected;
    const std::array<std::uint8_t, 4> id = {
        static_cast<std::uint8_t>(m_chipId), static_cast<std::uint8_t>(m_chipId >> 8),
        static_cast<std::uint8_t>(m_chipId >> 16), static_cast<std::uint8_t>(m_chipId >> 24)};
    sendCommand({static_cast<std::uint8_t>(Cmd::BootEnter)}, id, expected);
  }

  closePort();
  m_bootMode = true;
  m_bootIdent = false;
  m_bootIdentCount = 0;
  m_firmwarePos = 0;
  m_firmwareProgress = 0;
  m_firmwareProgressMax = static_cast<int>(m_firmware.size() / kFirmwareBlockSize);
  notify([&](LinkObserver& o) { o.onFirmwareProgress(0, m_firmwareProgressMax); });

  if (!m_port.open()) {
    const std::string message = std::string(texts::kPortOpenFailedPrefix) + m_port.name() + ".";
    notify([&](LinkObserver& o) { o.onMessage(message); });
  }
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
    }
    return;
  }
  switch (byte) {
    case 'B':
      DataWrite(ack);
      m_bootIdent = true;
      m_bootIdentCount = 0;
      break;
    case 'K':
      sendFirmwareBytes(m_firmwarePos);
      m_firmwarePos += kFirmwareBlockSize;
      ++m_firmwareProgress;
      notify([&](LinkObserver& o) { o.onFirmwareProgress(m_firmwareProgress, m_firmwareProgressMax); });
      break;
    case 'R':
      sendFirmwareBytes(m_firmwarePos);
      break;
    case 'E':
      notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareFailed); });
      break;
    case 'F':
      m_bootMode = false;
      m_firmwarePos = 0;
      m_firmwareProgress = 0;
      notify([&](LinkObserver& o) { o.onFirmwareProgress(0, m_firmwareProgressMax); });
      PortOFFClick();
      notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareDone); });
      PortONClick();
      break;
    default:
      break;
  }
}

}  // namespace zelt
