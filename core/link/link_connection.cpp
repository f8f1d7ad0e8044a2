#include <cstdio>
#include <utility>

#include "link/controller_link.h"
#include "text/cp1251.h"
#include "text/link_texts.h"

namespace zelt {

void ControllerLink::PortONClick() {
  m_panel.oscill.enabled = false;
  setOscill(false);

  m_bootMode = false;
  notify([](LinkObserver& o) { o.onConnectStarted(); });
  m_window.clear();

  closePort();
  if (!m_port.open()) {
    notify([](LinkObserver& o) { o.onPortOpenFailed(); });
  }
  if (m_gps.enabled() && m_gpsPort != nullptr && !m_gpsPort->isOpen()) {
    (void)m_gpsPort->open();  // a GPS receiver that is not there is not an error
  }
  if (!m_port.isOpen()) {
    controlsChanged();
    return;
  }

  m_panel.portOnEnabled = false;
  m_panel.portOffEnabled = true;
  controlsChanged();
  m_port.purgeInput();

  // All service modes off, then identify; the ModeSet's own acknowledgement is not awaited.
  m_expected = static_cast<int>(Reply::Identify);
  sendCommand({static_cast<std::uint8_t>(Cmd::ModeSet), 0, 0}, {}, m_expected);
  sendCommand({static_cast<std::uint8_t>(Cmd::Identify)}, {}, m_expected);
  sendCommand({static_cast<std::uint8_t>(Cmd::Identify)}, {}, m_expected);
}

void ControllerLink::handleIdentification(std::span<const std::uint8_t> payload) {
  const std::size_t n = payload.size();
  if (n < 5) {
    return;  // no room for the chip identifier: keep waiting for a proper reply
  }
  const std::size_t textLength = n >= 7 ? n - 7 : 0;
  const std::string version(reinterpret_cast<const char*>(payload.data() + 1), textLength);

  // Only the part up to the last dot of the controller's version must agree with ours.
  const auto lastDot = version.rfind('.');
  const std::size_t v = lastDot == std::string::npos ? 0 : lastDot + 1;
  if (version.substr(0, v) != m_managerVersion.substr(0, v)) {
    PortOFFClick();
    const std::string message = std::string(texts::kVersionRejected) + cp1251ToUtf8(version);
    notify([&](LinkObserver& o) { o.onMessage(message); });
    return;
  }

  char digits[9];
  std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X", payload[n - 1], payload[n - 2], payload[n - 3],
                payload[n - 4]);
  const std::string identText = cp1251ToUtf8(version) + texts::kChipIdLabel + digits;

  if (digits[0] != '4' && digits[0] != '5') {
    PortOFFClick();
    const std::string message =
        std::string(texts::kEditionRejected) + texts::kEditionRejectedFirmware + identText;
    notify([&](LinkObserver& o) { o.onMessage(message); });
    return;
  }

  m_chipId = static_cast<std::uint32_t>(payload[n - 4]) | static_cast<std::uint32_t>(payload[n - 3]) << 8 |
             static_cast<std::uint32_t>(payload[n - 2]) << 16 | static_cast<std::uint32_t>(payload[n - 1]) << 24;
  m_identified = true;
  m_identText = identText;
  notify([&](LinkObserver& o) { o.onIdentified(identText); });
  enterConnectedState();
}

void ControllerLink::enterConnectedState() {
  // After a write cut short the map in memory is what the user must write again: the reading
  // after this reconnection would replace it with what the controller holds, half of it old.
  const bool keepMap = std::exchange(m_keepMapOnce, false);
  if (m_panel.oscill.checked) {
    analyzerSwitch();
  } else if (m_readDataAfterConnect && !keepMap) {
    // Every accepted identification reads the parameters and then the curves when the box
    // is checked; the latch carries the chain from the parameter reply to the curve read.
    m_latch = true;
    ReadParams();
  } else {
    m_expected = static_cast<int>(Reply::Telemetry);
  }

  m_panel.portSettingEnabled = false;
  m_panel.handAngle.enabled = true;
  m_panel.autoWave.enabled = true;
  m_panel.hotSpark.enabled = true;
  m_panel.oscill.enabled = true;
  setHotSpark(false);
  setAutoWave(false);
  m_panel.puskAngle.enabled = true;
  m_panel.testCyl.enabled = true;
  m_panel.testCylNumEnabled = true;
  m_panel.handAngleValueEnabled = m_panel.handAngle.enabled;
  controlsChanged();
  notify([](LinkObserver& o) { o.onConnectedStateEntered(); });
}

void ControllerLink::TimerConnectTimer() {
  // A write cut short leaves the controller with part of it; the user must hear of it. While
  // blocks of a firmware update were going out, the update is over: waiting on in boot-loader
  // mode would keep the link from ever reconnecting, and a new update starts from the beginning.
  const bool writeCut = m_identified && !m_bootMode &&
                        (m_expected == static_cast<int>(Reply::ParamsWrite) ||
                         m_expected == static_cast<int>(Reply::PageWrite) ||
                         m_expected == static_cast<int>(Reply::ShortTableWrite));
  const bool firmwareCut = m_bootMode && m_firmwareProgress > 0;
  if (writeCut) {
    m_keepMapOnce = true;
  }
  if (firmwareCut) {
    m_bootMode = false;
    m_bootIdent = false;
    m_firmwarePos = 0;
    m_firmwareProgress = 0;
    notify([&](LinkObserver& o) { o.onFirmwareProgress(0, m_firmwareProgressMax); });
  }

  m_identified = false;
  notify([](LinkObserver& o) { o.onLinkLost(); });

  setTestCyl(false);
  m_panel.testCyl.enabled = false;
  m_panel.testCylNumEnabled = false;
  setHandAngle(false);
  m_panel.handAngle.enabled = false;
  setPuskAngle(false);
  m_panel.autoWave.enabled = false;
  m_panel.hotSpark.enabled = false;
  setOscill(false);
  m_panel.oscill.enabled = true;
  m_panel.puskAngle.enabled = false;
  m_panel.handAngleValueEnabled = false;
  m_panel.portSettingEnabled = true;
  m_panel.writeFirmwareEnabled = true;
  controlsChanged();

  m_progress = 0;
  notify([](LinkObserver& o) { o.onTransferProgress(0, kTransferProgressMax); });

  m_analyzerStream = false;
  sendCommand({static_cast<std::uint8_t>(Cmd::Identify)}, {}, static_cast<int>(Reply::Identify));

  if (firmwareCut) {
    notify([](LinkObserver& o) { o.onMessage(texts::kFirmwareFailed); });
  } else if (writeCut) {
    notify([](LinkObserver& o) { o.onMessage(texts::kWriteInterrupted); });
  }
}

void ControllerLink::PortOFFClick() {
  for (int guard = 0; guard < 8 && m_port.isOpen(); ++guard) {
    notify([](LinkObserver& o) { o.onDisconnecting(); });
    m_port.purgeInput();
    m_port.close();
    m_panel.portOnEnabled = !m_port.isOpen();
    m_panel.portOffEnabled = m_port.isOpen();
    TimerConnectTimer();
    m_watchdog.stop();
  }
  if (m_gpsPort != nullptr) {
    for (int guard = 0; guard < 8 && m_gpsPort->isOpen(); ++guard) {
      m_gpsPort->close();
    }
  }
  controlsChanged();
}

}  // namespace zelt
