#include "io/qt_serial_port.h"

#include <QTimer>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace zelt {

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
  connect(&m_port, &QSerialPort::readyRead, this, [this] { announce(); });
  connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ReadError && !hungUp()) {
      // An empty read of a line that is still there: the input was purged (a command sent
      // from a timer) after the readiness was seen and before the bytes were read. The port
      // goes on; closing it would drop a working link in the middle of a write.
      m_port.clearError();
      return;
    }
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
      m_lastError = m_port.errorString();
      if (m_port.isOpen()) {
        m_port.close();
        QTimer::singleShot(0, this, [this] {
          if (!m_port.isOpen() && onClosedUnderneath) {
            onClosedUnderneath();
          }
        });
      }
    }
  });
}

bool QtSerialPort::hungUp() const {
#ifdef Q_OS_UNIX
  // A vanished adapter or a pseudo-terminal whose other end closed reports a hang-up or an
  // error; a quiet line reports nothing.
  pollfd fd{static_cast<int>(m_port.handle()), POLLIN, 0};
  if (fd.fd < 0) {
    return true;
  }
  if (::poll(&fd, 1, 0) < 0) {
    return true;
  }
  return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
  return true;
#endif
}

QtSerialPort::~QtSerialPort() {
  if (m_port.isOpen()) {
    close();
  }
}

bool QtSerialPort::open() {
  if (m_port.isOpen()) {
    return true;
  }
  m_port.setPortName(m_settings.portName);
  m_port.setBaudRate(m_settings.baudRate);
  m_port.setDataBits(m_settings.dataBits);
  m_port.setParity(m_settings.parity);
  m_port.setStopBits(m_settings.stopBits);
  m_port.setFlowControl(QSerialPort::NoFlowControl);
  m_port.setReadBufferSize(0);
  if (!m_port.open(QIODevice::ReadWrite)) {
    m_lastError = m_port.errorString();
    return false;
  }
  // Modem lines are held off; a pseudo-terminal has none, which is not an error.
  (void)m_port.setDataTerminalReady(false);
  (void)m_port.setRequestToSend(false);
  m_port.clearError();
  return true;
}

void QtSerialPort::close() {
  if (!m_port.isOpen()) {
    return;
  }
  // Let the bytes already written leave before the port goes away.
  for (int i = 0; i < 20 && m_port.bytesToWrite() > 0; ++i) {
    if (!m_port.waitForBytesWritten(50)) {
      break;
    }
  }
  m_port.close();
}

bool QtSerialPort::isOpen() const {
  return m_port.isOpen();
}

void QtSerialPort::purgeInput() {
  if (m_port.isOpen()) {
    m_port.clear(QSerialPort::Input);
  }
}

void QtSerialPort::write(std::span<const std::uint8_t> bytes) {
  if (!m_port.isOpen()) {
    return;
  }
  m_port.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

std::size_t QtSerialPort::read(std::uint8_t* buffer, std::size_t max) {
  if (!m_port.isOpen()) {
    return 0;
  }
  const qint64 n = m_port.read(reinterpret_cast<char*>(buffer), static_cast<qint64>(max));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t QtSerialPort::bytesWaiting() const {
  return m_port.isOpen() ? static_cast<std::size_t>(m_port.bytesAvailable()) : 0;
}

std::string QtSerialPort::name() const {
  return m_settings.portName.toStdString();
}

void QtSerialPort::announce() {
  if (onReceived) {
    onReceived();
  }
  // The link reads at most 96 bytes an event; what is left is announced again from the event
  // loop, since no new readyRead comes for bytes already buffered.
  if (m_port.isOpen() && m_port.bytesAvailable() > 0 && !m_announcePending) {
    m_announcePending = true;
    QTimer::singleShot(0, this, [this] {
      m_announcePending = false;
      if (m_port.isOpen() && m_port.bytesAvailable() > 0) {
        announce();
      }
    });
  }
}

}  // namespace zelt
