/*
 * Tests the map window's undo history against a faked controller link. Drags, the bulk-change
 * window, file loads and key presses each become one named step on the history stack. Undo and
 * redo restore the curve bytes exactly and move the chart, the editor, the caption mark, the state
 * label and the curve origin with them. Quitting with unkept changes asks first, and its answer
 * can save a file, discard, or write to the controller and wait for the acknowledgement. The
 * fixture seeds every curve once, and its helpers drive the form through mouse events and a
 * replaced `runModal`, so no dialog blocks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoView>

#include "maps/LoadUOZ_f.h"
#include "maps/UOZFormAdd_f.h"
#include "maps/UOZHistory.h"
#include "maps/history_view_delegate.h"
#include "maps/zfd_writer.h"
#include "maps_gui_support.h"
#include "shell/MainForm_f.h"
#include "text/maps_texts.h"

namespace zelt::test {
namespace {

// The text of a step that moved one point of "Бензин 1", load curve 1, at `rpm`; `shift` has '#'
// where the system's decimal separator goes.
QString pointStep(int rpm, QString shift) {
  // Builds the text the history gives a single-point step. For example, `pointStep(1221, "+29#5")`
  // yields "Точка Бензин 1, расход 1, 1221 об/мин: +29,5°" where the separator is a comma. This
  // keeps the expectations right under any locale.
  return QStringLiteral("Точка Бензин 1, расход 1, %1 об/мин: ").arg(rpm) +
         shift.replace(QLatin1Char('#'), QLatin1Char(systemDecimalSeparator())) + QStringLiteral("°");
}

class MapHistoryWindow : public MapWindowTest {
 protected:
  // Seeds slot s, point p with 2.5 + (s + p) % 20, so slot 0 point 8 starts at 10.5 and point 3 at
  // 5.5, which the tests below expect after an undo. `refreshCurves` makes the chart show these
  // values before `dragPoint` reads pixel positions from it.
  MapHistoryWindow() {
    // Every curve in range, off the multiples of a whole degree.
    for (int s = 0; s < 68; ++s)
      for (int p = 0; p < kPointCount; ++p) curves().setValue(s, p, 2.5 + (s + p) % 20);
    form->refreshCurves();
  }
  UOZHistory& history() { return form->history(); }
  // The caption's mark of changes nobody kept.
  bool modified() const { return form->windowTitle().endsWith(QStringLiteral(" *")); }
  // The value the chart itself holds for a point of the shown curve, compared with the calibration
  // to prove the chart follows undo and redo.
  double shown(int point) const { return form->UOZ->data()->at(point)->value; }

  // Drags a point vertically: press at its pixel, move through the midpoint, release at the pixel
  // of `to` on the y axis. The x stays fixed, so only the value changes. For point 8 the drag goes
  // from 10.5 to 40, recorded as "+29#5".
  void dragPoint(int point, double to) {
    const QPoint start = form->pointPosition(point);
    const QPoint end(start.x(), static_cast<int>(form->GraphUOZ->yAxis->coordToPixel(to)));
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (start + end) / 2);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, end);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, end);
  }
  // "Изменить на" +2 on load curves 1..3 of "Бензин 1" in the bulk window.
  void bulkAddTwo() {
    // Replaces the modal run so the bulk window is driven in code: it ticks the first three load
    // curves and applies "change by 2". Slot 1 point 0 therefore goes from 3.5 to 5.5.
    form->runModal = [](QDialog& dialog) {
      auto* add = qobject_cast<TUOZFormAdd*>(&dialog);
      EXPECT_NE(add, nullptr);
      // Stops before touching a dialog of another type; the EXPECT above has already reported the
      // failure.
      if (add == nullptr) return 0;
      for (int n = 0; n < 3; ++n) add->RashListBox->item(n)->setCheckState(Qt::Checked);
      add->RashChangeOnValue->setValue(2);
      add->RashChangeOn->click();
      add->close();
      return 0;
    };
    form->AddData->click();
  }
  // A .zfd whose curves all hold 33, loaded with every box ticked but the parameters.
  void selectiveLoad() {
    // Every slot holds 33, so any loaded curve is easy to recognise.
    MapImage other;
    for (int s = 0; s < 68; ++s)
      for (int p = 0; p < kPointCount; ++p) other.calibration().setValue(s, p, 33);
    const QString path = m_dir.filePath(QStringLiteral("car.zfd"));
    // An ASSERT inside this void helper only returns from the helper; the caller's later checks
    // then fail on their own.
    ASSERT_TRUE(SaveDataToFile(other, path.toStdString()).ok);
    script.openName = path;
    form->runModal = [](QDialog& dialog) {
      auto* load = qobject_cast<TLoadUOZ*>(&dialog);
      EXPECT_NE(load, nullptr);
      if (load == nullptr) return 0;
      // Leaves the parameters out of the load, so the first test can check that their bytes never
      // change across the load and its undo.
      load->ParamSys->setChecked(false);
      load->LoadB->click();
      return 1;
    };
    form->LoadDataFromFileA->trigger();
  }
  // The texts of all commands on the stack, oldest first, the same order the history list shows.
  QStringList stepTexts() {
    QStringList texts;
    for (int i = 0; i < history().stack().count(); ++i) texts << history().stack().text(i);
    return texts;
  }

  // Holds car.zfd, saved.zfd and kept.zfd; it is removed with the fixture.
  QTemporaryDir m_dir;
};

TEST_F(MapHistoryWindow, DragBulkAndLoadUndoToTheExactBytesAndRedoToTheAfterState) {
  // Snapshots the whole curve array and the parameter bytes, so the undos can be compared byte for
  // byte rather than point by point.
  const Bytes before = curves().curveArrayImage();
  const Bytes paramsBefore(app.context().map().params().begin(), app.context().map().params().end());

  dragPoint(8, 40);
  EXPECT_EQ(curves().value(0, 8), 40.0);
  bulkAddTwo();
  EXPECT_EQ(curves().value(1, 0), 2.5 + 1 + 2);
  selectiveLoad();
  EXPECT_EQ(curves().value(40, 3), 33.0);
  // Three actions give exactly three steps: the drag, one step for the whole bulk change, and one
  // for the load.
  ASSERT_EQ(stepTexts(), (QStringList{pointStep(1221, "+29#5"), "Изменить на +2°: Бензин 1",
                                      "Загрузка из файла car.zfd"}));
  const Bytes after = curves().curveArrayImage();

  // Three undos take back the load, the bulk change and the drag, in reverse order.
  for (int k = 0; k < 3; ++k) form->UndoA->trigger();
  EXPECT_EQ(curves().curveArrayImage(), before);
  EXPECT_EQ(Bytes(app.context().map().params().begin(), app.context().map().params().end()), paramsBefore);
  EXPECT_EQ(shown(8), curves().value(0, 8));  // the editor follows at once
  // 10.5 is the seeded value of slot 0 point 8, so the editor shows the start again, not the
  // dragged 40.
  EXPECT_EQ(form->editor().value(8), 10.5);

  for (int k = 0; k < 3; ++k) form->RedoA->trigger();
  EXPECT_EQ(curves().curveArrayImage(), after);
  EXPECT_EQ(shown(8), 33.0);
  EXPECT_TRUE(form->UOZPointData->text().contains(QStringLiteral("33")));
}

TEST_F(MapHistoryWindow, KeysAreStepsAndTheShortcutsUndoAndRedo) {
  // Each press of `PointUpA` is its own step of +0.5 at 814 rpm. Two undos take off 1, and each
  // redo, by either shortcut, puts 0.5 back.
  selectPoint(4);
  form->PointUpA->trigger();
  form->PointUpA->trigger();
  EXPECT_EQ(stepTexts(), (QStringList{pointStep(814, "+0#5"), pointStep(814, "+0#5")}));
  const double top = curves().value(0, 4);
  // The window must be active for its shortcuts to reach the undo and redo actions through the
  // chart.
  form->activateWindow();
  QApplication::setActiveWindow(form);
  QWidget* chart = form->GraphUOZ;
  QTest::keyClick(chart, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(chart, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(curves().value(0, 4), top - 1);
  QTest::keyClick(chart, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(curves().value(0, 4), top - 0.5);
  QTest::keyClick(chart, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(curves().value(0, 4), top);
}

TEST_F(MapHistoryWindow, NoOtherActionOfAnyWindowTakesTheUndoShortcuts) {
  const QList<QKeySequence> ours = {QKeySequence(Qt::CTRL | Qt::Key_Z),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                    QKeySequence(Qt::CTRL | Qt::Key_Y)};
  AppContext& c = app.context();
  // A second action bound to Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y in any of these windows would make the
  // shortcut ambiguous, so only `UndoA` and `RedoA` may hold them.
  for (QWidget* window : std::initializer_list<QWidget*>{
           c.Main, c.UOZForm, reinterpret_cast<QWidget*>(c.OnlineForm),
           reinterpret_cast<QWidget*>(c.ParamsForm), reinterpret_cast<QWidget*>(c.SettingForm)}) {
    for (QAction* action : window->findChildren<QAction*>()) {
      if (action == form->UndoA || action == form->RedoA) continue;
      for (const QKeySequence& key : action->shortcuts()) {
        EXPECT_FALSE(ours.contains(key)) << action->objectName().toStdString();
      }
    }
  }
}

TEST_F(MapHistoryWindow, AStepThatMovesAStretchNamesTheCurveAndTheListGreysWhatWasUndone) {
  selectPoint(4);
  form->TempPointA->trigger();  // the anchor: a press moves the stretch between the two
  selectPoint(8);
  // With the anchor set at point 4, each press moves the stretch up to point 8, so six presses
  // make six steps named after the curve.
  for (int k = 0; k < 6; ++k) form->PointUpA->trigger();
  const QString last = history().stack().text(history().stack().count() - 1);
  EXPECT_TRUE(last.startsWith(QStringLiteral("Сдвиг кривой Бензин 1, расход 1: "))) << last.toStdString();

  form->HistoryA->trigger();
  auto* view = form->findChild<QUndoView*>(QStringLiteral("HistoryView"));
  ASSERT_NE(view, nullptr);
  auto* delegate = dynamic_cast<UndoneStepsDelegate*>(view->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  form->UndoA->trigger();
  form->UndoA->trigger();
  const int rows = view->model()->rowCount();
  // Row 0 is the start entry, and the last two of the six steps are undone, so rows 5 and 6 must
  // be drawn italic in the disabled text colour.
  ASSERT_EQ(rows, 7);  // the start and six steps, two of them undone
  for (int row = 0; row < rows; ++row) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    delegate->initStyleOption(&option, view->model()->index(row, 0));
    const bool undone = row >= 5;
    EXPECT_EQ(option.font.italic(), undone) << row;
    EXPECT_EQ(
        option.palette.color(QPalette::Text) == view->palette().color(QPalette::Disabled, QPalette::Text),
        undone)
        << row;
  }
}

TEST_F(MapHistoryWindow, TheHistoryListGoesBackToAnyStep) {
  dragPoint(8, 40);
  dragPoint(3, 30);
  form->HistoryA->trigger();
  auto* view = form->findChild<QUndoView*>(QStringLiteral("HistoryView"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model()->rowCount(), 3);  // the start and the two drags
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Начало");
  // Row 1 is the state after the first drag: point 8 at 40 while point 3 still has its seeded 5.5.
  // Row 0 returns point 8 to 10.5.
  view->setCurrentIndex(view->model()->index(1, 0));
  EXPECT_EQ(curves().value(0, 8), 40.0);
  EXPECT_EQ(curves().value(0, 3), 5.5);
  view->setCurrentIndex(view->model()->index(0, 0));
  EXPECT_EQ(curves().value(0, 8), 10.5);
}

TEST_F(MapHistoryWindow, MarksShowUnkeptChangesAndADifferenceFromTheController) {
  // The caption mark tracks the history's saved position. Saving to a file clears it, and an undo
  // before that save marks the map unkept again.
  EXPECT_FALSE(modified());
  EXPECT_TRUE(form->MapStateLabel->isHidden());
  dragPoint(8, 40);
  EXPECT_TRUE(modified());
  EXPECT_EQ(form->MapStateLabel->text(), "Есть несохраненные изменения");

  script.saveName = m_dir.filePath(QStringLiteral("saved.zfd"));
  form->SaveDataToFileA->trigger();
  EXPECT_FALSE(modified());
  form->UndoA->trigger();  // back before the save: unkept again
  EXPECT_TRUE(modified());
  form->RedoA->trigger();
  EXPECT_FALSE(modified());

  // Writing first reads the controller's curves for the backup, answered here with an empty set,
  // then writes. Only after both does the map match the controller.
  app.connectAndIdentify();
  form->SaveTableToBlockA->trigger();
  answerTableRead(CalibrationSet{});  // the backup of what the controller held comes first
  answerTableWrite();
  EXPECT_FALSE(app.context().sync().curvesDifferFromController());
  form->UndoA->trigger();  // allowed across the write: the map in memory only
  EXPECT_TRUE(app.context().sync().curvesDifferFromController());
  EXPECT_TRUE(form->MapStateLabel->text().contains(QStringLiteral("Отличается от блока")));
  form->RedoA->trigger();
  EXPECT_FALSE(app.context().sync().curvesDifferFromController());
}

TEST_F(MapHistoryWindow, UndoTakesBackWhatFilledTheCurvesSoTheUntouchedStartIsNeverWritten) {
  // Origin moves File, then Edited, and undo walks it back through File to the unfilled start.
  const CalibrationOrigin& origin = app.context().curveOrigin();
  EXPECT_FALSE(origin.filled());
  selectiveLoad();
  EXPECT_EQ(origin.source(), CurveSource::File);
  dragPoint(8, 40);
  EXPECT_EQ(origin.source(), CurveSource::Edited);

  form->UndoA->trigger();  // the loaded file's curves again
  EXPECT_EQ(origin.source(), CurveSource::File);
  form->UndoA->trigger();  // the start nobody filled
  EXPECT_FALSE(origin.filled());
  app.connectAndIdentify();
  app.port->clearWritten();
  // The unfilled set is refused before anything goes to the port, including the backup read.
  form->SaveTableToBlockA->trigger();
  EXPECT_TRUE(script.messages.contains(
      QString::fromUtf8(kCurvesNotFilledText.data(), static_cast<qsizetype>(kCurvesNotFilledText.size()))));
  EXPECT_TRUE(app.port->writtenData().empty());  // not even the backup read

  form->RedoA->trigger();
  EXPECT_EQ(origin.source(), CurveSource::File);
  form->RedoA->trigger();
  EXPECT_EQ(origin.source(), CurveSource::Edited);
}

TEST_F(MapHistoryWindow, QuittingWithUnkeptChangesAsksFirst) {
  TMain* main = app.context().Main;
  main->show();
  int asked = 0;
  TUOZForm::QuitChoice answer = TUOZForm::QuitChoice::Cancel;
  form->quitQuestion = [&](QWidget*, bool) {
    ++asked;
    return answer;
  };
  // With nothing changed, no question is asked and quitting goes ahead.
  EXPECT_TRUE(form->confirmQuit());  // nothing changed: no question
  EXPECT_EQ(asked, 0);

  dragPoint(8, 40);
  main->close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(main->isVisible());  // cancelled

  answer = TUOZForm::QuitChoice::SaveFile;
  // Choosing "save to file" and then cancelling the file dialog must keep the program open; with a
  // name given, it closes after saving.
  script.saveName.clear();  // the file dialog is cancelled: the program stays
  main->close();
  EXPECT_TRUE(main->isVisible());
  script.saveName = m_dir.filePath(QStringLiteral("kept.zfd"));
  main->close();
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(QFileInfo::exists(script.saveName));
}

TEST_F(MapHistoryWindow, QuittingWithoutSavingWhenTold) {
  TMain* main = app.context().Main;
  main->show();
  form->quitQuestion = [](QWidget*, bool canWrite) {
    // `canWrite` is false while no controller is connected, so the question cannot offer a write.
    EXPECT_FALSE(canWrite);  // not connected
    return TUOZForm::QuitChoice::Discard;
  };
  dragPoint(8, 40);
  main->close();
  EXPECT_FALSE(main->isVisible());
}

TEST_F(MapHistoryWindow, WritingToTheControllerFromTheQuestionKeepsTheProgramOpenUntilItIsDone) {
  TMain* main = app.context().Main;
  main->show();
  app.connectAndIdentify();
  bool offered = false;
  form->quitQuestion = [&](QWidget*, bool canWrite) {
    offered = canWrite;
    return TUOZForm::QuitChoice::WriteController;
  };
  dragPoint(8, 40);
  main->close();
  EXPECT_TRUE(offered);
  EXPECT_TRUE(main->isVisible());  // a write cut short by the end could leave half the curves
  // The backup read has already been sent, but nothing is announced until its answer comes back.
  EXPECT_FALSE(app.port->writtenData().empty());
  EXPECT_TRUE(script.messages.isEmpty());  // nothing is announced before the write goes out
  answerTableRead(CalibrationSet{});       // the backup read, the question, then the write itself
  EXPECT_TRUE(script.messages.contains(
      "Калибровки записываются в блок. Программа закроется, когда блок подтвердит запись."));
  form->quitQuestion = [](QWidget*, bool) {
    ADD_FAILURE() << "asked again";
    return TUOZForm::QuitChoice::Cancel;
  };
  // Closing again during the write must not ask the quit question again; the scripted "no" keeps
  // waiting.
  script.answers = {false};  // "wait for it" when asked during the write
  main->close();
  EXPECT_TRUE(main->isVisible());
  answerTableWrite();
  EXPECT_FALSE(history().unsaved());
  // The close runs after the acknowledgement, on the event loop, so it needs events processed
  // first.
  QCoreApplication::processEvents();
  EXPECT_FALSE(main->isVisible());  // ended by itself once the controller acknowledged the write
}

TEST_F(MapHistoryWindow, AWriteRefusedFromTheQuitQuestionIsNotAnnounced) {
  TMain* main = app.context().Main;
  main->show();
  app.connectAndIdentify();
  form->quitQuestion = [](QWidget*, bool) { return TUOZForm::QuitChoice::WriteController; };
  // Changes the curves outside any command, records a step for them, and then clears the origin.
  // The map is thus unkept while nothing filled it, and the write from the quit question is
  // refused.
  app.context().map().calibration().setValue(0, 0, 1);  // changed outside any step: nothing filled it
  history().record(QStringLiteral("x"));
  app.context().curveOrigin() = CalibrationOrigin{};
  main->close();
  EXPECT_TRUE(main->isVisible());
  ASSERT_EQ(script.messages.size(), 1);
  // The only message is the refusal; the "being written" announcement must not appear.
  EXPECT_FALSE(script.messages[0].contains(QStringLiteral("записываются")));
}

// Load a map, undo it, read the controller, undo the read: the set is the untouched start again,
// and its write is refused.
TEST_F(MapHistoryWindow, UndoingAReadAfterUndoingALoadLeavesASetNothingFilled) {
  selectiveLoad();
  // Undoing the load goes back to the unfilled start, and undoing the later read returns there
  // too, not to the loaded file.
  form->UndoA->trigger();
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  answerTableRead(CalibrationSet{});
  EXPECT_EQ(app.context().curveOrigin().source(), CurveSource::Controller);
  form->UndoA->trigger();
  EXPECT_FALSE(app.context().curveOrigin().filled());
  script.messages.clear();
  app.port->clearWritten();
  form->SaveTableToBlockA->trigger();
  EXPECT_EQ(script.messages.size(), 1);
  EXPECT_TRUE(app.port->writtenData().empty());
}

TEST_F(MapHistoryWindow, BulkWindowUndoesItsOwnStepsAndItsFieldsFollow) {
  form->runModal = [&](QDialog& dialog) {
    auto* add = qobject_cast<TUOZFormAdd*>(&dialog);
    EXPECT_NE(add, nullptr);
    if (add == nullptr) return 0;
    add->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(add));
    add->Autor->setText(QStringLiteral("ИВАНОВ"));
    // Typing in the author field updates the map. Its stored field must equal the expected bytes
    // followed by the typed "A".
    QTest::keyClick(add->Autor, Qt::Key_A);  // a user's edit reaches the editor
    add->SaveDataAdd->click();
    EXPECT_EQ(app.context().map().fieldText(FileInfoField::Author),
              "\xC8\xC2\xC0\xCD\xCE\xC2"
              "A");
    add->activateWindow();
    add->setFocus();
    // The bulk window has focus here. Undo and redo still reach it because `UndoA` is added to its
    // actions, and the field follows each step.
    form->UndoA->trigger();
    EXPECT_EQ(add->Autor->text(), QString());
    form->RedoA->trigger();
    EXPECT_EQ(add->Autor->text(), QStringLiteral("ИВАНОВA"));
    EXPECT_TRUE(add->actions().contains(form->UndoA));
    add->close();
    return 0;
  };
  form->AddData->click();
  // The author edit is recorded as one "file data" step.
  EXPECT_EQ(stepTexts(), QStringList{"Данные о файле"});
}

}  // namespace
}  // namespace zelt::test
