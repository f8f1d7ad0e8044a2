/*
 * Writes a one-record log whose stored calibration differs from the live one, plays it and then
 * stops. The test checks that both the switch to the log's curves and the end of playback land on
 * the map editor's undo stack as named steps. It also checks that these steps undo in reverse
 * order.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "maps/UOZForm_f.h"
#include "maps/UOZHistory.h"
#include "monitor/log_writer.h"
#include "online_rig.h"

namespace zelt::test {
namespace {

TEST(PlaybackHistory, TheLogsCurvesAndTheirEndAreStepsThatUndo) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("drive.zfl"));
  CalibrationSet logged;
  logged.setValue(0, 3, 21.5);
  LogWriter writer;
  // The log carries 21.5 at (0, 3), while the live set holds 12 before playback starts.
  ASSERT_TRUE(writer.create(path.toStdString(), &logged).ok);
  ASSERT_TRUE(writer.append(TelemetryRecord{}).ok);
  writer.close();

  LiveRig rig;
  CalibrationSet& curves = rig.context().map().calibration();
  curves.setValue(0, 3, 12);
  UOZHistory& history = rig.context().UOZForm->history();
  ASSERT_TRUE(rig.form.startPlayback(path));
  EXPECT_EQ(curves.value(0, 3), 21.5);
  curves.setValue(0, 3, 30);  // an edit while it plays, outside the editor: no step
  rig.form.StopAExecute();
  // Stopping puts back the pre-playback 12 and discards the edit to 30 made while the log played.
  EXPECT_EQ(curves.value(0, 3), 12.0);
  ASSERT_EQ(history.stack().count(), 2);
  EXPECT_EQ(history.stack().text(0), "Калибровки из лога drive.zfl");
  EXPECT_EQ(history.stack().text(1), "Конец воспроизведения лога");

  // Undoing the end step gives back the 30 it replaced, and undoing the first step gives back the
  // pre-playback 12.
  history.stack().undo();  // back to what the end replaced
  EXPECT_EQ(curves.value(0, 3), 30.0);
  history.stack().undo();
  EXPECT_EQ(curves.value(0, 3), 12.0);
}

}  // namespace
}  // namespace zelt::test
