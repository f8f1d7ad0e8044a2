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

}  // namespace zelt::test
