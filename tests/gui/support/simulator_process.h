#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace zelt::test {

// Starts zelt-sim on a fast line without GPS (it ends when the test's process goes) and returns
// the pseudo-terminal to connect to; empty when it did not start.
inline QString startSimulator(QProcess& sim, const QStringList& extra = {}) {
  sim.start(QStringLiteral(ZELT_SIM_PATH),
            QStringList{"--baud", "115200", "--no-gps", "--exit-on-eof"} + extra);
  if (!sim.waitForStarted(5000) || !QTest::qWaitFor([&] { return sim.canReadLine(); }, 5000)) {
    return {};
  }
  return QString::fromUtf8(sim.readLine()).trimmed();
}

// Sends one of the simulator's commands ("silence", "resume", "quit") on its standard input.
inline void simulatorCommand(QProcess& sim, const char* word) {
  sim.write(word);
  sim.write("\n");
  sim.waitForBytesWritten(1000);
}

// Ends the simulator: closing its standard input ends it; it is killed if it lingers.
inline void stopSimulator(QProcess& sim) {
  sim.closeWriteChannel();
  if (!sim.waitForFinished(3000)) {
    sim.kill();
    sim.waitForFinished(1000);
  }
}

}  // namespace zelt::test
