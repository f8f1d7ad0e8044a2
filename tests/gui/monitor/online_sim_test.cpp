/*
 * Drives the live monitor end to end against a separately started controller simulator. The
 * simulator's port name is handed to a full application that uses a throwaway data directory, and
 * then the port is opened. The test waits for real frames to move the tachometer, fill the history
 * and reach the chart. The application lives in an inner scope, so its port is closed and the
 * application is destroyed before the simulator process is stopped.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "monitor/OnlineForm_f.h"
#include "shell/startup.h"
#include "support/simulator_process.h"
#include "widgets/VDevice.h"

namespace zelt::test {
namespace {

// The simulated controller on a pseudo-terminal at the speed of a 115200-baud line.
TEST(LiveWithSimulator, TheRunningEngineMovesTheDialsAndTheChart) {
  QProcess sim;
  // An empty port name means the simulator did not come up, and the assertion ends the test before
  // any application is built.
  const QString port = startSimulator(sim);
  ASSERT_FALSE(port.isEmpty());

  QTemporaryDir dir;
  StartOptions options;
  options.dataDir = dir.path();
  options.splash = false;
  {
    Application app(options);
    app.context().setPortOverride(port, QString());
    TOnlineForm& form = *app.context().OnlineForm;
    // A no-op beeper keeps the run silent and independent of any sound device.
    form.beep = [](int, int) {};
    form.show();
    app.context().link().PortONClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.dial(QStringLiteral("RPM"))->position() > 0; }, 5000));
    // The timestamp is read after the first dial movement, so the later comparison shows that
    // newer records keep arriving.
    const double first = form.online().history().newest(HistoryChannel::Timestamp);
    // Slot 0 is the oldest of the 41 history slots, so a nonzero timestamp there means 41 records
    // have come in.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form.online().history().value(HistoryChannel::Timestamp, 0) > 0; }, 5000))
        << "41 records within five seconds";
    EXPECT_GT(form.online().history().newest(HistoryChannel::Timestamp), first);
    // Chart points are checked only after an explicit flush; slot 40 is the newest point.
    form.flushChart();
    EXPECT_GT(form.series(QStringLiteral("RPM_S"))->data()->at(40)->value, 0);
    if (qEnvironmentVariableIsSet("ZELT_SCREENSHOT_DIR"))
      form.saveScreenshots(qEnvironmentVariable("ZELT_SCREENSHOT_DIR"));
    // The port is closed inside the scope, so the link stops before the application goes away and
    // the simulator is stopped.
    app.context().link().PortOFFClick();
  }
  stopSimulator(sim);
}

}  // namespace
}  // namespace zelt::test
