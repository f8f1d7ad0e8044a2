// The map window against the simulated controller on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "link/link_fakes.h"
#include "maps/UOZForm_f.h"
#include "maps_gui_support.h"
#include "shell/app_context.h"
#include "shell/startup.h"

namespace zelt::test {
namespace {

// Starts the simulator as a child process and takes the first line it prints on standard output as
// the port name. The test connects to that port.
class SimulatedController {
 public:
  SimulatedController() {
    m_process.setProgram(QStringLiteral(ZELT_SIM_PATH));
    // The destructor relies on --exit-on-eof: closing standard input is what lets the process end
    // by itself.
    m_process.setArguments({"--exit-on-eof", "--baud", "115200", "--no-gps"});
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    // If the process never starts, the port stays empty and the test's first ASSERT stops it.
    if (!m_process.waitForStarted(5000)) return;
    // Polls at most 50 times for 100 ms, about 5 s in all, until a whole line can be read.
    for (int i = 0; i < 50 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
    // trimmed drops the line end. If no line came, the port is left empty.
    m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
  }
  ~SimulatedController() {
    m_process.closeWriteChannel();
    // Waits 2 s for a normal exit, then kills the process and waits once more so nothing is left
    // running.
    if (!m_process.waitForFinished(2000)) {
      m_process.kill();
      m_process.waitForFinished(1000);
    }
  }
  [[nodiscard]] const QString& port() const { return m_port; }

 private:
  QProcess m_process;
  QString m_port;
};

TEST(MapWindowWithSimulator, CurvesWrittenToTheControllerComeBackAndTheOldOnesAreKept) {
  SimulatedController sim;
  ASSERT_FALSE(sim.port().isEmpty());
  QTemporaryDir dir;
  StartOptions options;
  options.dataDir = dir.path();
  options.splash = false;
  Application application(options);
  AppContext& app = application.context();
  // Points the link at the simulator's port instead of the configured one.
  app.setPortOverride(sim.port(), QString());
  TUOZForm* form = app.UOZForm;
  ScriptedDialogs script;  // OK to the question before the write
  form->dialogs = script.make();
  RecordingObserver events;
  app.link().addObserver(&events);
  // Counts the completed table reads the observer has recorded, so each wait can ask for the next
  // one.
  auto tablesRead = [&] { return std::count(events.events.begin(), events.events.end(), "tablesReceived"); };

  app.link().PortONClick();
  // The read action is enabled only once the link is connected, so this waits up to 5 s for the
  // connection.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->LoadTableFromBlockA->isEnabled(); }, 5000));
  form->LoadTableFromBlockA->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tablesRead() == 1; }, 10000));
  const CalibrationSet asRead = app.map().calibration();

  // Point 3 of "Бензин 1", load curve 1, one step up (or down at the top).
  for (int k = 0; k < 3; ++k) form->PointRightA->trigger();
  const double before = app.map().calibration().value(0, 3);
  form->PointUpA->trigger();
  // At the top limit Up changes nothing, so Down is pressed instead. The ASSERT below ensures
  // there is a real edit to write.
  if (app.map().calibration().value(0, 3) == before) form->PointDownA->trigger();
  const double changed = app.map().calibration().value(0, 3);
  ASSERT_NE(changed, before);

  form->SaveTableToBlockA->trigger();
  // The write must have moved expectedReply away from 1. The wait then gives it up to 10 s to
  // return.
  ASSERT_NE(app.link().expectedReply(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.link().expectedReply() == 1; }, 10000));
  EXPECT_EQ(script.questions.size(), 1);
  const QStringList backups = QDir(dir.filePath("backups")).entryList({"*.zfd"}, QDir::Files);
  ASSERT_EQ(backups.size(), 1);
  // The backup file must have exactly this size.
  EXPECT_EQ(QFileInfo(form->lastBackupFile()).size(), 45928);

  // The point is zeroed in memory only, so the second read must bring back the value written.
  app.map().calibration().setValue(0, 3, 0);
  form->LoadTableFromBlockA->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tablesRead() == 2; }, 10000));
  EXPECT_EQ(app.map().calibration().value(0, 3), changed);
  // A neighbouring point keeps the value from the first read, so only the edit was written.
  EXPECT_EQ(app.map().calibration().value(0, 4), asRead.value(0, 4));

  // Removes the observer before `events` goes out of scope while the link still runs.
  app.link().removeObserver(&events);
  app.link().PortOFFClick();
}

}  // namespace
}  // namespace zelt::test
