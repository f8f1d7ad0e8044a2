// A log's own calibration set counts as filled while it plays, and only then.
#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

#include "monitor/log_writer.h"
#include "online_rig.h"

namespace zelt::test {
namespace {

QString writeLog(const QTemporaryDir& dir, const char* name, const CalibrationSet* calibration) {
  const QString path = dir.filePath(QLatin1String(name));
  LogWriter writer;
  EXPECT_TRUE(writer.create(path.toStdString(), calibration).ok);
  EXPECT_TRUE(writer.append(TelemetryRecord{}).ok);
  writer.close();
  return path;
}

TEST(LogCurveOrigin, ALogWithItsOwnSetFillsTheMapOnlyWhileItPlays) {
  QTemporaryDir dir;
  CalibrationSet logged;
  logged.setValue(0, 0, 20);
  LiveRig rig;
  CalibrationOrigin& origin = rig.app.context().curveOrigin();

  ASSERT_TRUE(rig.form.startPlayback(writeLog(dir, "plain.zfl", nullptr)));
  EXPECT_FALSE(origin.filled());  // no set of its own: the map in memory stays what it was
  rig.form.StopA->trigger();

  ASSERT_TRUE(rig.form.startPlayback(writeLog(dir, "drive.zfl", &logged)));
  EXPECT_EQ(origin.source(), CurveSource::Log);
  EXPECT_EQ(origin.description(), "drive.zfl");
  rig.form.StopA->trigger();
  EXPECT_FALSE(origin.filled());  // the set of before is back, and with it where it came from

  origin.loadedFrom(CurveSource::File, "car.zfd");
  ASSERT_TRUE(rig.form.startPlayback(writeLog(dir, "drive2.zfl", &logged)));
  rig.form.StopA->trigger();
  EXPECT_EQ(origin.description(), "car.zfd");
}

}  // namespace
}  // namespace zelt::test
