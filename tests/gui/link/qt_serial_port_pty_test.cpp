// The serial port on a pseudo-terminal: an empty read of a line that is still there (the input
// purged by a command sent from the event loop after the readiness was seen) keeps the port,
// while the other end going away closes it and says so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "io/qt_serial_port.h"

namespace zelt::test {
namespace {

class PtyLine {
 public:
  PtyLine() {
    int slave = -1;
    char name[128] = {};
    if (::openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
      m_path = QString::fromLocal8Bit(name);
      ::close(slave);  // the port under test opens it by name
    }
  }
  ~PtyLine() { closeMaster(); }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  [[nodiscard]] const QString& path() const { return m_path; }
  void send(const char* bytes) { ASSERT_GT(::write(m_master, bytes, std::strlen(bytes)), 0); }
  void closeMaster() {
    if (m_master >= 0) {
      ::close(m_master);
      m_master = -1;
    }
  }

 private:
  int m_master = -1;
  QString m_path;
};

// Waits until the port's own descriptor reports bytes, without letting the event loop read them.
bool waitReadable(const QString& path) {
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  pollfd p{fd, POLLIN, 0};
  const bool ready = ::poll(&p, 1, 2000) == 1;
  ::close(fd);
  return ready;
}

// Opens the port on the line's device and counts its closings underneath.
void openOn(const PtyLine& line, QtSerialPort& port, int& closedUnderneath) {
  ASSERT_FALSE(line.path().isEmpty());
  SerialSettings settings;
  settings.portName = line.path();
  port.setSettings(settings);
  ASSERT_TRUE(port.open());
  port.onClosedUnderneath = [&closedUnderneath] { ++closedUnderneath; };
}

TEST(QtSerialPortOnAPty, AnInputPurgedBetweenReadinessAndReadKeepsThePortOpen) {
  PtyLine line;
  QtSerialPort port;
  int closedUnderneath = 0;
  ASSERT_NO_FATAL_FAILURE(openOn(line, port, closedUnderneath));

  for (int round = 0; round < 5; ++round) {
    line.send("telemetry");
    ASSERT_TRUE(waitReadable(line.path()));
    // A posted call runs before the port's readiness in the same pass of the event loop: the
    // bytes it purges are gone when the port reads.
    QMetaObject::invokeMethod(&port, [&port] { port.purgeInput(); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(closedUnderneath, 0);

  // The line still carries bytes afterwards.
  std::uint8_t buffer[16] = {};
  port.purgeInput();
  line.send("ok");
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.bytesWaiting() >= 2; }, 2000));
  EXPECT_EQ(port.read(buffer, sizeof buffer), 2U);
}

TEST(QtSerialPortOnAPty, TheOtherEndClosingClosesThePortAndSaysSo) {
  PtyLine line;
  QtSerialPort port;
  int closedUnderneath = 0;
  ASSERT_NO_FATAL_FAILURE(openOn(line, port, closedUnderneath));

  line.closeMaster();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closedUnderneath == 1; }, 3000));
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace zelt::test
