// "Восстановить из резервной копии": a backup of what the controller held comes back into the
// map in memory as one step of the history, never straight into the controller.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>

#include "maps/CompareForm_f.h"
#include "maps/UOZHistory.h"
#include "maps/zfd_writer.h"
#include "maps_gui_support.h"
#include "params/ParamsForm_f.h"
#include "text/sync_texts.h"

namespace zelt::test {
namespace {

// Turns the UTF-8 text constants of sync_text into QStrings so they can be compared with the
// recorded messages.
QString text(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

class BackupRestore : public MapWindowTest {
 protected:
  QString backupFolder() {
    // Backups are kept in a backups folder under the app folder; mkpath creates it on first use.
    const QString folder = app.folder() + QStringLiteral("/backups");
    QDir().mkpath(folder);
    return folder;
  }
  void keepMap(const QString& name, const MapImage& map) {
    // Writes the map as a real .zfd file through the program's writer, so the restore reads a
    // genuine backup.
    ASSERT_TRUE(SaveDataToFile(map, QFile::encodeName(backupFolder() + QLatin1Char('/') + name).toStdString()).ok);
  }
  // Raw bytes, for files that are not maps or that are damaged.
  void keepBytes(const QString& name, const QByteArray& bytes) {
    QFile f(backupFolder() + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(BackupRestore, TheChosenBackupIsOneUndoableStepAndNothingIsSent) {
  MapImage older;
  older.calibration().setValue(0, 3, 11.5);
  MapImage newer;
  newer.calibration().setValue(0, 3, 22.5);
  newer.params()[7] = 0x5A;
  // The stamp in the name sets the order of the list: index 0 is the later backup.
  keepMap(QStringLiteral("46543210-20261201-080000.zfd"), older);
  keepMap(QStringLiteral("46543210-20261213-185315.zfd"), newer);
  // A file without a backup name is left off the list, so only two items are offered.
  keepBytes(QStringLiteral("notes.txt"), "x");
  const ParamImage paramsBefore = app.context().map().params();
  const std::size_t writesBefore = app.port->writes.size();

  script.chooseIndex = 0;  // the newest
  form->RestoreBackupA->trigger();
  ASSERT_EQ(script.lastItems.size(), 2);
  EXPECT_TRUE(script.lastItems[0].startsWith(QStringLiteral("13.12.2026 18:53:15"))) << script.lastItems[0].toStdString();
  EXPECT_TRUE(script.lastItems[0].contains(QStringLiteral("46543210")));
  EXPECT_DOUBLE_EQ(curves().value(0, 3), 22.5);
  EXPECT_EQ(app.context().map().params()[7], 0x5A);
  EXPECT_TRUE(app.context().curveOrigin().filled());
  EXPECT_EQ(app.context().curveOrigin().source(), CurveSource::File);
  EXPECT_EQ(app.context().curveOrigin().name(), "46543210-20261213-185315.zfd");
  EXPECT_TRUE(form->history().unsaved());
  // The port's write count is unchanged, so nothing was sent.
  EXPECT_EQ(app.port->writes.size(), writesBefore) << "a restore never reaches the controller by itself";

  // One undo brings back the curves, the parameters and the curve origin together.
  form->UndoA->trigger();
  EXPECT_DOUBLE_EQ(curves().value(0, 3), 0.0);
  EXPECT_EQ(app.context().map().params(), paramsBefore);
  EXPECT_FALSE(app.context().curveOrigin().filled()) << "undone back to the untouched start";
  form->RedoA->trigger();
  EXPECT_DOUBLE_EQ(curves().value(0, 3), 22.5);
  EXPECT_EQ(app.context().map().params()[7], 0x5A);

  // A backup without the controller's parameters leaves the parameters in memory and says so.
  script.chooseIndex = 1;
  form->RestoreBackupA->trigger();
  EXPECT_DOUBLE_EQ(curves().value(0, 3), 11.5);
  EXPECT_EQ(app.context().map().params()[7], 0x5A);
  ASSERT_FALSE(script.messages.isEmpty());
  EXPECT_EQ(script.messages.back(), text(sync_text::kRestoredCurvesOnly));
}

TEST_F(BackupRestore, NoBackupsCancelledOrDamagedLeaveTheMapAsItWas) {
  form->RestoreBackupA->trigger();
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_EQ(script.messages.back(), text(sync_text::kRestoreNoBackups));

  // 500 bytes of 'A' under a valid backup name: the file is listed but refused when it is read.
  keepBytes(QStringLiteral("46543210-20261213-185315.zfd"), QByteArray(500, 'A'));
  fillSlot(0, 5);
  const CalibrationSet before = curves();
  // -1 cancels the list choice.
  script.chooseIndex = -1;
  form->RestoreBackupA->trigger();
  EXPECT_TRUE(curves() == before);
  script.chooseIndex = 0;
  form->RestoreBackupA->trigger();
  EXPECT_TRUE(curves() == before);
  // One message comes from the empty folder and one from the damaged file.
  EXPECT_EQ(script.messages.size(), 2) << "the damaged backup is refused with its reason";
  EXPECT_FALSE(form->UndoA->isEnabled()) << "no step for a restore that took nothing";
}

TEST_F(BackupRestore, TheComparisonOpensAParameterBackupAndComparesOnlyTheParameters) {
  fillSlot(0, 5);
  app.context().map().params().fill(0);
  QByteArray image(64, '\0');
  image[3] = 1;
  // A 64-byte .parw file holds only parameters; its byte 3 differs from the zeroed parameters in
  // memory.
  keepBytes(QStringLiteral("46543210-20261213-185315.parw"), image);
  TCompareForm& compare = form->compareForm();
  compare.compareWithFile(backupFolder() + QStringLiteral("/46543210-20261213-185315.parw"));
  EXPECT_TRUE(compare.difference().points.empty());
  EXPECT_FALSE(compare.difference().params.empty());
  fillSlot(0, 6);  // an edit afterwards is no difference of a parameter backup
  compare.refresh();
  EXPECT_TRUE(compare.difference().points.empty());
}

}  // namespace
}  // namespace zelt::test
