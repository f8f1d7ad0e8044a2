#include "link_session.h"

#include <QEventLoop>
#include <QTimer>

namespace zelt::cli {

LinkSession::LinkSession(const LinkOptions& options)
    : m_options(options), m_link(m_port, m_timer, m_quietTimer, m_map.calibration(), m_map.params()) {
  SerialSettings settings;
  settings.portName = options.port;
  settings.baudRate = options.baud;
  m_port.setSettings(settings);
  m_port.onReceived = [this] { m_link.ComPortRxChar(m_port.bytesWaiting()); };
  m_port.onClosedUnderneath = [this] { m_link.portClosedUnderneath(); };
  m_timer.onTimeout = [this] { m_link.TimerConnectTimer(); };
  m_quietTimer.onTimeout = [this] { m_link.bootQuietElapsed(); };
  m_link.addObserver(this);
  m_link.setManagerVersion(QCoreApplication::applicationVersion().toStdString());
}

LinkSession::~LinkSession() {
  m_link.removeObserver(this);
  if (m_port.isOpen()) {
    m_port.close();
  }
}

bool LinkSession::runUntil(const std::function<bool()>& done, const std::string& awaited) {
  QElapsedTimer quiet;
  quiet.start();
  const auto limit = static_cast<qint64>(m_options.timeoutSeconds * 1000);
  // The loop sleeps until an event comes; this timer bounds the sleep so that the time-out
  // is noticed on a silent line, at a cost of a few wake-ups a second.
  QTimer wake;
  wake.start(kWakeMs);
  while (!done()) {
    if (m_portFailed) {
      m_error = "не открывается порт " + m_options.port.toStdString() + ": " + m_port.lastError().toStdString();
      return false;
    }
    if (m_progressed) {
      m_progressed = false;
      quiet.restart();
    }
    if (quiet.elapsed() > limit) {
      m_error = "не дождались " + awaited;
      return false;
    }
    // Not the overload with a time limit: it drops WaitForMoreEvents and polls at full speed.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool LinkSession::connectAndIdentify() {
  const auto rejectedBefore = m_messages.size();
  m_link.PortONClick();
  const bool ok =
      runUntil([&] { return m_link.identified() || m_messages.size() > rejectedBefore || m_portFailed; },
               "идентификации блока");
  if (!ok) {
    return false;
  }
  if (!m_link.identified()) {
    m_error = m_portFailed ? "не открывается порт " + m_options.port.toStdString() + ": " +
                                 m_port.lastError().toStdString()
                           : m_messages.back();
    return false;
  }
  return true;
}

bool LinkSession::readParams() {
  m_paramsReceived = false;
  m_link.ReadParams();
  return runUntil([&] { return m_paramsReceived && m_link.expectedReply() == 1; }, "параметров");
}

bool LinkSession::readTables() {
  m_tablesReceived = false;
  m_link.ReadTable();
  return runUntil([&] { return m_tablesReceived; }, "калибровок");
}

void LinkSession::onMessage(std::string_view text) {
  m_messages.emplace_back(text);
  if (messageHook) {
    messageHook(text);
  }
}

void LinkSession::onPortOpenFailed() {
  m_portFailed = true;
}

void LinkSession::onTransferProgress(int position, int) {
  // Only a moving transfer is progress: the watchdog's reset announces position 0 every
  // 900 ms on a silent line.
  if (position != m_lastTransferPosition) {
    m_lastTransferPosition = position;
    m_progressed = true;
  }
}

void LinkSession::onFirmwareProgress(int position, int maximum) {
  if (position != m_lastFirmwarePosition) {
    m_lastFirmwarePosition = position;
    m_progressed = true;
  }
  if (firmwareProgressHook) {
    firmwareProgressHook(position, maximum);
  }
}

void LinkSession::onTelemetry(std::span<const std::uint8_t> packet) {
  m_progressed = true;  // a streaming controller is progress for a monitor
  if (telemetryHook) {
    telemetryHook(packet);
  }
}

}  // namespace zelt::cli
