// The map in memory survives a run that ends without a clean quit: kept in the recovery file,
// offered at the next start, restored with its marks, and gone after a clean quit.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "maps/UOZForm_f.h"
#include "maps/UOZHistory.h"
#include "maps/recovery_file.h"
#include "params/ParamsForm_f.h"
#include "params/limited_spin_edit.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/recovery_keeper.h"
#include "support/test_app.h"
#include "text/history_texts.h"
#include "text/recovery_texts.h"

namespace zelt::test {
namespace {

// Same conversion as in the repository support header, defined locally for this file.
QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The recovery keeper belongs to the main window of the given app.
RecoveryKeeper& keeperOf(TestApp& app) {
  return app.context().Main->recovery();
}

// A start of the program that must ask nothing.
void startAskingNothing(TestApp& app) {
  // Any restore question fails the test; returning false would also decline it if one were asked.
  keeperOf(app).askRestore = [](const QString& text) {
    ADD_FAILURE() << "asked: " << text.toStdString();
    return false;
  };
  // The start offers the previous run's file and, as a later test shows, is needed before anything
  // is written.
  keeperOf(app).start();
}

// Read from the controller, then changed by the user: unkept and different from the controller.
Bytes readAndEdit(TestApp& app) {
  app.connectAndIdentify();
  CalibrationSet controller;
  // Controller values 10.0 + i·0.5 give 11.5 at position 3. The later edit to 23.5 makes the map
  // differ from the controller.
  for (int i = 0; i < kPointCount; ++i) controller.setValue(0, i, 10.0 + i * 0.5);
  app.context().UOZForm->LoadTableFromBlockA->trigger();
  app.answerTableRead(controller);
  EXPECT_TRUE(app.context().map().calibration() == controller);
  // Wrapping the edits in a history step makes them one undoable change and marks the map unsaved,
  // which the keeper then writes.
  app.context().UOZForm->history().step(QStringLiteral("правка"), [&] {
    app.context().map().calibration().setValue(0, 3, 23.5);
    app.context().map().setFieldText(FileInfoField::Author, "Petrov");
  });
  return app.context().map().image();
}

// The keeper writes with a delay; pending turns false once the file has been written.
bool waitForWrite(RecoveryKeeper& keeper) {
  return QTest::qWaitFor([&] { return !keeper.pending(); }, 5000);
}

TEST(Recovery, AChangedMapComesBackAfterAKillWithItsMarksAndAHistoryStartingThere) {
  QTemporaryDir dir;
  auto app = std::make_unique<TestApp>(dir.path());
  startAskingNothing(*app);
  const Bytes kept = readAndEdit(*app);
  RecoveryKeeper& keeper = keeperOf(*app);
  EXPECT_TRUE(keeper.pending());
  ASSERT_TRUE(waitForWrite(keeper));
  const QString path = keeper.filePath();
  ASSERT_TRUE(QFile::exists(path));
  // Killed: no clean quit, the file stays.
  app.reset();
  ASSERT_TRUE(QFile::exists(path));

  TestApp again(dir.path());
  QStringList asked;
  keeperOf(again).askRestore = [&](const QString& text) {
    asked << text;
    return true;  // "Восстановить"
  };
  keeperOf(again).start();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked.front().contains(qtext(text::kUnsavedMark))) << asked.front().toStdString();
  EXPECT_TRUE(asked.front().contains(qtext(text::kDiffersFromControllerMark))) << asked.front().toStdString();

  AppContext& c = again.context();
  EXPECT_EQ(c.map().image(), kept);
  // 23.5 is the value set at slot 0, position 3 in readAndEdit, now read back through the editor.
  EXPECT_EQ(c.UOZForm->editor().value(3), 23.5);
  EXPECT_TRUE(c.sync().curvesDifferFromController());
  EXPECT_EQ(c.curveOrigin().source(), CurveSource::Edited);
  const QString marks = c.UOZForm->MapStateLabel->text();
  EXPECT_TRUE(marks.contains(qtext(text::kUnsavedMark))) << marks.toStdString();
  EXPECT_TRUE(marks.contains(qtext(text::kDiffersFromControllerMark))) << marks.toStdString();
  EXPECT_TRUE(c.UOZForm->windowTitle().endsWith(QStringLiteral(" *")));
  // The history starts at the restored map: nothing to undo into, and still unkept.
  UOZHistory& history = c.UOZForm->history();
  EXPECT_FALSE(history.stack().canUndo());
  EXPECT_TRUE(history.unsaved());
  EXPECT_EQ(history.startLabel(), qtext(recovery_text::kHistoryStartRestored));
  // A step and its undo come back to the restored map, which stays unkept.
  history.step(QStringLiteral("ещё"), [&] { c.map().calibration().setValue(0, 4, 30.0); });
  c.UOZForm->UndoA->trigger();
  EXPECT_EQ(c.map().image(), kept);
  EXPECT_FALSE(history.stack().canUndo());
  EXPECT_TRUE(history.unsaved());
}

TEST(Recovery, ParameterEditsOfTheParametersWindowAreKeptAndShownAgain) {
  QTemporaryDir dir;
  auto app = std::make_unique<TestApp>(dir.path());
  startAskingNothing(*app);
  const double start = paramFieldValue(app->context().ParamsForm->values(), ParamField::Oktan);
  LimitedSpinEdit* oktan = app->context().ParamsForm->valueField(ParamField::Oktan);
  // Selecting all and typing "5" replaces the value, and Return commits it. The assert below
  // checks that the value actually changed.
  oktan->setFocus();
  oktan->selectAll();
  QTest::keyClicks(oktan, QStringLiteral("5"));
  QTest::keyClick(oktan, Qt::Key_Return);
  ASSERT_TRUE(app->context().sync().paramsUnsaved());
  const double edited = paramFieldValue(app->context().ParamsForm->values(), ParamField::Oktan);
  ASSERT_NE(edited, start);
  // The write must finish before the reset, or the new run would find nothing to offer.
  ASSERT_TRUE(waitForWrite(keeperOf(*app)));
  app.reset();

  TestApp again(dir.path());
  keeperOf(again).askRestore = [](const QString&) { return true; };
  keeperOf(again).start();
  EXPECT_EQ(paramFieldValue(again.context().ParamsForm->values(), ParamField::Oktan), edited);
  EXPECT_TRUE(again.context().sync().paramsUnsaved());
  EXPECT_TRUE(again.context().UOZForm->MapStateLabel->text().contains(qtext(text::kUnsavedMark)));
}

TEST(Recovery, DecliningLeavesAnEmptyMapAndNoFile) {
  QTemporaryDir dir;
  {
    TestApp app(dir.path());
    startAskingNothing(app);
    readAndEdit(app);
    // writeNow writes at once instead of waiting for the delayed write.
    keeperOf(app).writeNow();
  }
  TestApp again(dir.path());
  int asked = 0;
  keeperOf(again).askRestore = [&](const QString&) {
    ++asked;
    return false;  // "Отказаться"
  };
  keeperOf(again).start();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(again.context().map().calibration() == CalibrationSet());
  EXPECT_FALSE(again.context().UOZForm->history().unsaved());
  EXPECT_FALSE(QFile::exists(keeperOf(again).filePath()));
}

TEST(Recovery, ACleanQuitLeavesNoRecoveryFile) {
  QTemporaryDir dir;
  {
    TestApp app(dir.path());
    startAskingNothing(app);
    readAndEdit(app);
    keeperOf(app).writeNow();
    ASSERT_TRUE(QFile::exists(keeperOf(app).filePath()));
    // Answering Discard lets the close go through without saving. A clean close removes the
    // recovery file.
    app.context().UOZForm->quitQuestion = [](QWidget*, bool) { return TUOZForm::QuitChoice::Discard; };
    app.context().Main->close();
    EXPECT_FALSE(QFile::exists(keeperOf(app).filePath()));
  }
  TestApp again(dir.path());
  startAskingNothing(again);
  EXPECT_TRUE(again.context().map().calibration() == CalibrationSet());
}

TEST(Recovery, ADamagedOrForeignFileIsSetAsideWithAMessageAndNothingIsLoaded) {
  struct Case {
    const char* name;
    std::function<Bytes(Bytes)> spoil;
    std::string_view reason;
  };
  const Case cases[] = {
      {"cut short", [](Bytes b) { return Bytes(b.begin(), b.begin() + 30000); },
       recovery_text::kReasonTruncated},
      {"a byte changed",
       [](Bytes b) {
         // Flipping the low bit of byte 2000 keeps the length but must be reported as damage.
         b[2000] ^= 0x01U;
         return b;
       },
       recovery_text::kReasonDamaged},
      {"another version",
       [](Bytes b) {
         // Writing 7 into byte 8 must make the reader report another version.
         b[8] = 7;
         return b;
       },
       recovery_text::kReasonOtherVersion},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    RecoveryState state;
    state.map.calibration().setValue(0, 3, 19.0);
    state.origin.edited();
    state.curvesUnkept = true;
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(RecoveryKeeper::kFileName));
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // recoveryFileBytes builds a valid file from the state, and spoil then damages it. The
      // cut-short case needs the file to hold at least 30000 bytes.
      const Bytes bytes = c.spoil(recoveryFileBytes(state));
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    TestApp app(dir.path());
    QStringList reports;
    // The report hook is set before start, so the message about the set-aside file is caught.
    keeperOf(app).report = [&](const QString& text) { reports << text; };
    startAskingNothing(app);
    ASSERT_EQ(reports.size(), 1) << c.name;
    EXPECT_TRUE(reports.front().contains(qtext(c.reason))) << c.name << ": " << reports.front().toStdString();
    // The bad file is renamed with a ".bad" suffix, and the report names that new path.
    EXPECT_TRUE(reports.front().contains(path + QStringLiteral(".bad"))) << c.name;
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".bad"))) << c.name;
    EXPECT_FALSE(QFile::exists(path)) << c.name;
    EXPECT_TRUE(app.context().map().calibration() == CalibrationSet()) << c.name;
    EXPECT_FALSE(app.context().UOZForm->history().unsaved()) << c.name;
  }
}

TEST(Recovery, ASecondRunOnTheSameFolderNeitherOffersNorReplacesTheFirstRunsFile) {
  QTemporaryDir dir;
  TestApp first(dir.path());
  startAskingNothing(first);
  const Bytes kept = readAndEdit(first);
  keeperOf(first).writeNow();
  // The first run holds the file, so a second run on the same folder must neither offer it nor
  // write over it.
  ASSERT_TRUE(keeperOf(first).keeping());

  TestApp second(dir.path());
  startAskingNothing(second);
  EXPECT_FALSE(keeperOf(second).keeping());
  second.context().UOZForm->history().step(QStringLiteral("другое"),
                                           [&] { second.context().map().calibration().setValue(0, 1, 5.0); });
  keeperOf(second).writeNow();
  // Reading the first run's file after the second run's writeNow must still give the first run's
  // map.
  const RecoveryReadResult read =
      readRecoveryFile(QFile::encodeName(keeperOf(first).filePath()).toStdString());
  ASSERT_EQ(read.status, RecoveryRead::Ok);
  EXPECT_EQ(read.state.map.image(), kept);
}

TEST(Recovery, NothingIsWrittenUntilTheStartHasOfferedTheFileOfTheLastRun) {
  QTemporaryDir dir;
  TestApp app(dir.path());
  app.context().UOZForm->history().step(QStringLiteral("правка"),
                                        [&] { app.context().map().calibration().setValue(0, 1, 5.0); });
  // Without start, writeNow writes nothing and the keeper does not take the file.
  keeperOf(app).writeNow();
  EXPECT_FALSE(keeperOf(app).keeping());
  EXPECT_FALSE(QFile::exists(keeperOf(app).filePath()));
}

}  // namespace
}  // namespace zelt::test
