/*
 * Runs the zelt-sim controller simulator as a child process and talks to it through its standard
 * input and output. start launches it and reads its serial port path, plus a "gps <path>" line
 * unless --no-gps is passed. telemetrySent sends a "count" request and parses the reply. stop,
 * also called by the destructor, ends the process.
 */
#include "demo_simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelt {

DemoSimulator::~DemoSimulator() { stop(); }

QString DemoSimulator::findSimulator() {
  const QDir here(QCoreApplication::applicationDirPath());
  // Looks beside the executable first, then in the build tree's tools folder. The first executable
  // file wins; otherwise it falls back to the PATH, which gives an empty string when nothing is
  // found.
  for (const QString& candidate : {here.filePath("zelt-sim"), here.filePath("../tools/sim/zelt-sim")}) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isExecutable()) {
      return info.absoluteFilePath();
    }
  }
  return QStandardPaths::findExecutable("zelt-sim");
}

bool DemoSimulator::start(const QStringList& extraArguments, QString& error) {
  const QString program = findSimulator();
  if (program.isEmpty()) {
    error = QStringLiteral("zelt-sim не найден рядом с программой.");
    return false;
  }
  m_process.setProgram(program);
  // The simulator ends with us: when this process goes, its standard input closes.
  m_process.setArguments(QStringList{QStringLiteral("--exit-on-eof")} + extraArguments);
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  m_process.setStandardErrorFile(QProcess::nullDevice());
  m_process.start();
  if (!m_process.waitForStarted(5000)) {
    error = QStringLiteral("zelt-sim не запускается: ") + m_process.errorString();
    return false;
  }
  // Waits up to 50 × 100 ms (5 s) for a whole line. On timeout, readLine returns whatever is
  // there, possibly nothing, so an empty port is caught below.
  auto readLine = [this]() -> QString {
    for (int i = 0; i < 50 && !m_process.canReadLine(); ++i) {
      m_process.waitForReadyRead(100);
    }
    return QString::fromLocal8Bit(m_process.readLine()).trimmed();
  };
  m_port = readLine();
  // Without a GPS port there is no second line to wait for.
  if (!extraArguments.contains(QStringLiteral("--no-gps"))) {
    const QString second = readLine();
    // Any other second line leaves the GPS port empty.
    if (second.startsWith(QStringLiteral("gps "))) {
      m_gpsPort = second.mid(4);
    }
  }
  if (m_port.isEmpty()) {
    error = QStringLiteral("zelt-sim не сообщил порт.");
    // Ends the already started process so that it does not outlive a failed start.
    stop();
    return false;
  }
  return true;
}

long long DemoSimulator::telemetrySent() {
  if (m_process.state() != QProcess::Running) {
    return -1;
  }
  m_process.readAllStandardOutput();  // nothing else is said there after the ports
  m_process.write("count\n");
  for (int i = 0; i < 20 && !m_process.canReadLine(); ++i) {
    m_process.waitForReadyRead(100);
  }
  const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
  bool ok = false;
  // For example, "telemetry-sent 42" gives section 1, "42", which becomes 42. A reply with another
  // prefix, or no reply within 2 s, gives -1.
  const long long count = line.section(QLatin1Char(' '), 1, 1).toLongLong(&ok);
  return line.startsWith(QStringLiteral("telemetry-sent ")) && ok ? count : -1;
}

void DemoSimulator::stop() {
  if (m_process.state() != QProcess::NotRunning) {
    // Asks politely first and allows 2 s, then kills the process and waits 1 s more.
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) {
      m_process.kill();
      m_process.waitForFinished(1000);
    }
  }
}

}  // namespace zelt
