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
  m_bootSpoken = false;
  m_bootFailed = false;
  resetBootReceive();
  m_portLost = false;
  m_latch = false;
  notify([](LinkObserver& o) { o.onConnectStarted(); });
  m_window.clear();

  closePort();
  if (!m_port.open()) {
    notify([](LinkObserver& o) { o.onPortOpenFailed(); });
  }
  openGpsPort();
  if (!m_port.isOpen()) {
    m_connectWanted = false;  // nothing to keep up: no retries
    controlsChanged();
    return;
  }
  m_connectWanted = true;
  m_panel.portOnEnabled = false;
  m_panel.portOffEnabled = true;
  controlsChanged();
  sendConnectCommands();
}

void ControllerLink::sendConnectCommands() {
  m_port.purgeInput();
  // All service modes off, then identify; the ModeSet's own acknowledgement is not awaited.
  m_expected = static_cast<int>(Reply::Identify);
  sendCommand({static_cast<std::uint8_t>(Cmd::ModeSet), 0, 0}, {}, m_expected);
  sendCommand({static_cast<std::uint8_t>(Cmd::Identify)}, {}, m_expected);
  sendCommand({static_cast<std::uint8_t>(Cmd::Identify)}, {}, m_expected);
}

void ControllerLink::openGpsPort() {
  if (m_gps.enabled() && m_gpsPort != nullptr && !m_gpsPort->isOpen()) {
    (void)m_gpsPort->open();  // a GPS receiver that is not there is not an error
  }
}

void ControllerLink::keepGpsOpen() {
  // A receiver whose adapter vanished was closed by its port; it is opened again, quietly,
  // once it is back, for as long as the user keeps the controller connected.
  if (m_connectWanted) {
    openGpsPort();
  }
}

void ControllerLink::portClosedUnderneath() {
  if (!m_connectWanted || m_port.isOpen()) {
    return;
  }
  noticePortLost();
  // The watchdog now retries the port; it may never have run if nothing was received yet.
  m_watchdog.start(kWatchdogMs);
}

void ControllerLink::noticePortLost() {
  if (m_portLost) {
    return;
  }
  m_portLost = true;
  linkLossReset();
}

void ControllerLink::retryLostPort() {
  noticePortLost();
  if (!m_port.open()) {
    return;  // still gone: tried again at the next tick, without a word
  }
  m_portLost = false;
  m_window.clear();
  if (m_bootMode) {
    return;  // an update waiting for the boot loader goes on waiting on the new port
  }
  notify([](LinkObserver& o) { o.onConnectStarted(); });
  openGpsPort();
  sendConnectCommands();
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
             static_cast<std::uint32_t>(payload[n - 2]) << 16 |
             static_cast<std::uint32_t>(payload[n - 1]) << 24;
  m_identified = true;
  m_identText = identText;
  notify([&](LinkObserver& o) { o.onIdentified(identText); });
  enterConnectedState();
}

void ControllerLink::enterConnectedState() {
  // The boxes are set first: clearing a mode sends ModeSet 0,0 and waits for its
  // acknowledgement, which would otherwise take over the reply the parameter read waits for.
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

  // After a write cut short the map in memory is what the user must write again: the reading
  // after this reconnection would replace it with what the controller holds, half of it old.
  const bool keepMap = std::exchange(m_keepMapOnce, false);
  m_latch = false;
  if (m_panel.oscill.checked) {
    analyzerSwitch();
  } else if (m_readDataAfterConnect && !keepMap) {
    // Every accepted identification reads the parameters and then the curves when the box
    // is checked; the latch carries the chain from the parameter reply to the curve read.
    m_latch = true;
    m_readTarget = m_autoReadTarget;
    sendCommand({static_cast<std::uint8_t>(Cmd::ParamsRead)}, {}, static_cast<int>(Reply::ParamsRead));
  } else {
    m_expected = static_cast<int>(Reply::Telemetry);
  }

  controlsChanged();
  notify([](LinkObserver& o) { o.onConnectedStateEntered(); });
}

void ControllerLink::TimerConnectTimer() {
  // A port that closed underneath the link (a USB adapter reset by a voltage dip) is opened
  // again at every tick until it is back.
  if (m_connectWanted && !m_port.isOpen()) {
    retryLostPort();
    return;
  }
  linkLossReset();
}

void ControllerLink::linkLossReset() {
  // A write cut short leaves the controller with part of it; the user must hear of it. While
  // blocks of a firmware update were going out, the update is over: waiting on in boot-loader
  // mode would keep the link from ever reconnecting, and a new update starts from the beginning.
  const bool writeCut = m_identified && !m_bootMode &&
                        (m_expected == static_cast<int>(Reply::ParamsWrite) ||
                         m_expected == static_cast<int>(Reply::PageWrite) ||
                         m_expected == static_cast<int>(Reply::ShortTableWrite));
  // After an "E" the update already failed and told the user; it waits for a new "B".
  const bool firmwareCut = m_bootMode && m_firmwareProgress > 0 && !m_bootFailed;
  if (writeCut) {
    m_keepMapOnce = true;
  }
  m_latch = false;  // a read chain cut short: the next parameter read reads the parameters only
  if (firmwareCut) {
    m_bootMode = false;
    m_bootSpoken = false;
    m_bootIdent = false;
    m_firmwarePos = 0;
    m_firmwareProgress = 0;
    m_firmwareBytesSent = false;
    resetBootReceive();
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
  // Whether the port is still open or vanished underneath: the user wants the link down.
  const bool wasUp = m_connectWanted || m_port.isOpen();
  m_connectWanted = false;
  m_portLost = false;
  if (m_bootMode && (m_firmwareProgress == 0 || m_bootFailed)) {
    // An update waiting for the boot loader, or one the boot loader already failed, ends
    // quietly; one cut short while blocks were going out is reported by the reset below.
    endBootLoaderMode();
  }
  if (wasUp) {
    notify([](LinkObserver& o) { o.onDisconnecting(); });
  }
  if (m_port.isOpen()) {
    m_port.purgeInput();
  }
  closePort();
  m_panel.portOnEnabled = !m_port.isOpen();
  m_panel.portOffEnabled = m_port.isOpen();
  linkLossReset();
  m_watchdog.stop();
  if (m_gpsPort != nullptr) {
    for (int guard = 0; guard < 8 && m_gpsPort->isOpen(); ++guard) {
      m_gpsPort->close();
    }
  }
  controlsChanged();
}

}  // namespace zelt
