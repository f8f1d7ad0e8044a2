/*
 * Drives the bulk-edit window opened from the map window's "Расшир." button. It covers the enable
 * rules, rebuilding load curves by interpolation, adding to, setting, copying and clearing values,
 * the curve buffer in the list's context menu, and the file-information fields. Each test prepares
 * curves through the fixture and opens the window through withBulkWindow. It then works the
 * widgets while the modal run is intercepted, and checks the calibration set and the scripted
 * dialogs after the window closes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "maps/UOZFormAdd_f.h"
#include "maps/password_coding.h"
#include "maps_gui_support.h"
#include "text/cp1251.h"

namespace zelt::test {
namespace {

// Types text key by key, Cyrillic included, as a keyboard would.
void typeText(QWidget* widget, const QString& text) {
  // Each character goes as its own press and release with Key_unknown and the character as the
  // event text, so the widget acts on the text rather than a key code; this lets Cyrillic reach
  // the field.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// The fixture reaches the bulk window only through the map window's button, so the window starts
// from whatever the map window hands it.
class BulkWindow : public MapWindowTest {
 protected:
  // Opens the window through "Расшир.", lets `act` work in it, then closes it.
  void withBulkWindow(const std::function<void(TUOZFormAdd&)>& act) {
    bool opened = false;
    // runModal is swapped for a lambda that shows the dialog without a modal loop, runs act on it
    // and closes it, so the test keeps control instead of blocking; 0 is returned as the dialog
    // result.
    form->runModal = [&](QDialog& dialog) {
      auto* add = qobject_cast<TUOZFormAdd*>(&dialog);
      EXPECT_NE(add, nullptr);
      if (add != nullptr) {
        opened = true;
        add->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(add));
        act(*add);
        add->close();
      }
      return 0;
    };
    form->AddData->click();
    // Fails the test if the button did not bring a TUOZFormAdd through runModal.
    EXPECT_TRUE(opened);
  }
  static void tick(TUOZFormAdd& add, int loadCurve, bool on = true) {
    // Load curves are counted from 1 but list rows from 0: tick(add, 4) checks row 3.
    add.RashListBox->item(loadCurve - 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // Position p of load curves 1..16 of characteristic 0.
  void setColumn(int p, const std::array<double, 16>& values) {
    // Index 0 of the array is load curve 1 in slot 0, up to index 15 for curve 16 in slot 15.
    for (int n = 0; n < 16; ++n) curves().setValue(n, p, values[static_cast<std::size_t>(n)]);
  }
  QPoint itemPoint(TUOZFormAdd& add, int row) {
    // Centre of a row's rectangle in viewport coordinates, the point a right click on that row
    // would hand to the context menu handler.
    return add.RashListBox->visualItemRect(add.RashListBox->item(row)).center();
  }
};

TEST_F(BulkWindow, OpensOnTheEditorsCharacteristicAndReturnsWithItsOwn) {
  // The editor shows characteristic 3, which the window must open on; characteristic 6, picked
  // inside the window, must come back to the editor.
  form->showCharacteristic(3);
  withBulkWindow([](TUOZFormAdd& add) {
    EXPECT_EQ(add.windowTitle(), "Дополнительные настройки карт УОЗ");
    EXPECT_EQ(add.UOZNum->currentIndex(), 3);
    EXPECT_EQ(add.Avto->count(), 280);
    EXPECT_EQ(add.EngineVl->count(), 66);
    EXPECT_EQ(add.RashListBox->count(), 16);
    add.UOZNum->setCurrentIndex(6);
  });
  EXPECT_EQ(form->characteristic(), 6);
  EXPECT_EQ(form->UOZNum->currentIndex(), 6);
}

TEST_F(BulkWindow, EnableRulesFollowTicksAndCharacteristic) {
  withBulkWindow([](TUOZFormAdd& add) {
    EXPECT_TRUE(add.RashListBox->isEnabled());
    EXPECT_FALSE(add.RashChangeOn->isEnabled());
    EXPECT_FALSE(add.RashSetOnValue->isEnabled());
    EXPECT_FALSE(add.UOZSelectClear->isEnabled());
    EXPECT_FALSE(add.RashCopyToValue->isEnabled());
    tick(add, 4);
    EXPECT_TRUE(add.RashChangeOn->isEnabled());
    EXPECT_TRUE(add.RashAutoBuild->isEnabled());
    EXPECT_TRUE(add.RashCopyToValue->isEnabled());
    // Index 0 of the target list counts as no target; picking index 1 enables the copy button.
    EXPECT_FALSE(add.RashCopyTo->isEnabled());  // no target yet
    add.RashCopyToValue->setCurrentIndex(1);
    EXPECT_TRUE(add.RashCopyTo->isEnabled());
    add.UOZNum->setCurrentIndex(4);  // "Пусковая" keeps the ticks
    EXPECT_EQ(add.RashListBox->item(3)->checkState(), Qt::Checked);
    EXPECT_FALSE(add.RashListBox->isEnabled());
    EXPECT_TRUE(add.RashSetOn->isEnabled());
    EXPECT_FALSE(add.UOZSelectClear->isEnabled());
    add.UOZNum->setCurrentIndex(5);  // "Холостой ход" clears them
    EXPECT_EQ(add.RashListBox->item(3)->checkState(), Qt::Unchecked);
    // Characteristic 5 bounds the set field at 35 and the change field at -35.
    EXPECT_EQ(add.RashSetOnValue->maximum(), 35.0);
    EXPECT_EQ(add.RashChangeOnValue->minimum(), -35.0);
  });
}

TEST_F(BulkWindow, RebuildInterpolatesTheTickedCurvesBetweenTheirBases) {
  // Curves 4 and 9 (slots 3 and 8) hold 20 and 30 at position 4. Rebuilding the ticked curves 5..8
  // spreads the gap of 10 over five steps of 2, giving 22, 24, 26 and 28.
  setColumn(4, {20, 20, 20, 20, 1, 1, 1, 1, 30, 30, 30, 30, 30, 30, 30, 30});
  withBulkWindow([&](TUOZFormAdd& add) {
    for (int n = 5; n <= 8; ++n) tick(add, n);
    add.RashAutoBuild->click();
  });
  // A rebuild asks one confirmation first and reports once afterwards.
  EXPECT_EQ(script.questions, QStringList{"Вы уверены?"});
  EXPECT_EQ(script.messages, QStringList{"Выбранные расходы перестроены."});
  EXPECT_EQ(curves().value(4, 4), 22.0);
  EXPECT_EQ(curves().value(5, 4), 24.0);
  EXPECT_EQ(curves().value(6, 4), 26.0);
  EXPECT_EQ(curves().value(7, 4), 28.0);
}

TEST_F(BulkWindow, RebuildOfAnEndCurveWarnsRemovesTheTickAndRebuildsNothing) {
  // Curve 16 is an end curve, so the window refuses to rebuild it; slot 5 staying at 5 shows that
  // no other curve was rebuilt either.
  setColumn(2, {10, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 25});
  withBulkWindow([&](TUOZFormAdd& add) {
    tick(add, 16);
    add.RashAutoBuild->click();
    EXPECT_EQ(add.RashListBox->item(15)->checkState(), Qt::Unchecked);
  });
  // The warning comes first, then the usual report, even though nothing was rebuilt.
  EXPECT_EQ(
      script.messages,
      (QStringList{"Внимание! Расходы №1 и №16 не перестраиваются, так как являются конечными расходами.",
                   "Выбранные расходы перестроены."}));
  EXPECT_EQ(curves().value(15, 2), 25.0);
  EXPECT_EQ(curves().value(5, 2), 5.0);
}

TEST_F(BulkWindow, RebuildCancelledChangesNothing) {
  setColumn(4, {20, 20, 20, 20, 1, 1, 1, 1, 30, 30, 30, 30, 30, 30, 30, 30});
  // The first question is answered No; after that the queue is empty, so any later question would
  // get OK.
  script.answers = {false};
  withBulkWindow([&](TUOZFormAdd& add) {
    tick(add, 6);
    add.RashAutoBuild->click();
  });
  // A refused confirmation produces no report message.
  EXPECT_TRUE(script.messages.isEmpty());
  EXPECT_EQ(curves().value(5, 4), 1.0);
}

TEST_F(BulkWindow, AddingIsClampedAtTheLowerLimit) {
  // Slot 2 is load curve 3. Adding -5 to 3 gives -2, which is clamped to 0, while 20 simply
  // becomes 15.
  curves().setValue(2, 0, 3);
  curves().setValue(2, 1, 20);
  withBulkWindow([&](TUOZFormAdd& add) {
    tick(add, 3);
    add.RashChangeOnValue->setValue(-5);
    add.RashChangeOn->click();
  });
  EXPECT_EQ(curves().value(2, 0), 0.0);
  EXPECT_EQ(curves().value(2, 1), 15.0);
  EXPECT_EQ(curves().value(3, 1), 0.0);  // not ticked
}

TEST_F(BulkWindow, SetOnIdleWorksOnItsSlotWhateverTheTicks) {
  withBulkWindow([&](TUOZFormAdd& add) {
    add.UOZNum->setCurrentIndex(5);
    add.RashSetOnValue->setValue(40);  // the field stops at 35
    add.RashSetOn->click();
  });
  // Points 0..17 take the capped 35; point 18 stays 0, so only the first 18 points of the idle
  // slot are written.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(curves().value(kIdleSlot, i), 35.0) << i;
  EXPECT_EQ(curves().value(kIdleSlot, 18), 0.0);
}

TEST_F(BulkWindow, CopyPutsTheTickedCurvesIntoTheTargetCharacteristic) {
  fillSlot(2, 14.5);
  curves().setValue(2, 0, 75);  // copied unclamped
  withBulkWindow([&](TUOZFormAdd& add) {
    tick(add, 3);
    add.RashCopyToValue->setCurrentIndex(2);
    add.RashCopyTo->click();
  });
  // Copy-list index 2 puts curve 3 (slot 2) at slot 32 + 2. Slot 35 stays 0 because curve 4 was
  // not ticked.
  EXPECT_EQ(curves().value(32 + 2, 5), 14.5);
  EXPECT_EQ(curves().value(32 + 2, 0), 75.0);
  EXPECT_EQ(curves().value(32 + 3, 5), 0.0);
}

TEST_F(BulkWindow, ClearSelectedAsksFirst) {
  fillSlot(0, 9);
  // No to the first clear and Yes to the second; the check between the two clicks shows that the
  // refusal left the values in place.
  script.answers = {false, true};
  withBulkWindow([&](TUOZFormAdd& add) {
    tick(add, 1);
    add.UOZSelectClear->click();
    EXPECT_EQ(curves().value(0, 3), 9.0);
    add.UOZSelectClear->click();
  });
  EXPECT_EQ(script.questions, (QStringList{"Очистить выбранные расходы?", "Очистить выбранные расходы?"}));
  EXPECT_EQ(curves().value(0, 3), 0.0);
}

TEST_F(BulkWindow, ClearAllLeavesHiddenTopPointsAndSetsDwellToItsLowerLimit) {
  // With maxRpmVisibleIndex 3 the top RPM points are hidden, and "clear all" leaves them alone.
  DisplayOptions options = app.context().options();
  options.maxRpmVisibleIndex = 3;
  app.context().setOptions(options);
  // All 68 slots are filled with 7, so each kind of curve shows how far the clear reached.
  for (int slot = 0; slot < 68; ++slot) fillSlot(slot, 7);
  form->showCharacteristic(2);
  withBulkWindow([&](TUOZFormAdd& add) {
    tick(add, 2);
    add.UOZAllClear->click();
    EXPECT_EQ(add.UOZNum->currentIndex(), 2);
    for (int n = 0; n < 16; ++n) EXPECT_EQ(add.RashListBox->item(n)->checkState(), Qt::Unchecked) << n;
  });
  EXPECT_EQ(script.questions, QStringList{"Очистить графики?"});
  // In load-curve slots point 23 is cleared while points 24 and 26 keep 7, so the clear stopped at
  // the last shown point.
  for (int slot : {0, 17, 40, 63}) {
    EXPECT_EQ(curves().value(slot, 23), 0.0) << slot;
    EXPECT_EQ(curves().value(slot, 24), 7.0) << slot;
    EXPECT_EQ(curves().value(slot, 26), 7.0) << slot;
  }
  // The start curve is cleared through point 17 and keeps point 18. The dwell curve is set to 1
  // through point 15 and keeps point 16.
  EXPECT_EQ(curves().value(kStartSlot, 17), 0.0);
  EXPECT_EQ(curves().value(kStartSlot, 18), 7.0);
  EXPECT_EQ(curves().value(kDwellSlot, 15), 1.0);
  EXPECT_EQ(curves().value(kDwellSlot, 16), 7.0);
}

TEST_F(BulkWindow, ClearAllCancelledOnlyRemovesTheTicks) {
  fillSlot(5, 7);
  script.answers = {false};
  withBulkWindow([&](TUOZFormAdd& add) {
    tick(add, 6);
    add.UOZAllClear->click();
    // Even a refused clear removes the ticks.
    EXPECT_EQ(add.RashListBox->item(5)->checkState(), Qt::Unchecked);
  });
  EXPECT_EQ(curves().value(5, 0), 7.0);
}

TEST_F(BulkWindow, BufferCopiesOneCurveIntoAnother) {
  for (int i = 0; i < kPointCount; ++i) curves().setValue(2, i, 10 + 0.5 * i);
  withBulkWindow([&](TUOZFormAdd& add) {
    // Calls the handler directly with the centre of row 2; it opens the menu and makes that row
    // current, and the buffer actions then use it.
    add.RashListBoxContextMenu(itemPoint(add, 2));
    EXPECT_TRUE(add.RashListMenu->isVisible());
    EXPECT_EQ(add.RashListBox->currentRow(), 2);
    // Copy takes the current row's curve into the buffer. Paste, after the menu is reopened on row
    // 6, writes the buffer there. Show reports the buffer as one message.
    add.BufferCopyA->trigger();
    add.RashListMenu->hide();
    add.RashListBoxContextMenu(itemPoint(add, 6));
    add.BufferPasteA->trigger();
    add.BufferShowA->trigger();
    add.RashListMenu->hide();
  });
  for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(curves().value(6, i), curves().value(2, i)) << i;
  ASSERT_EQ(script.messages.size(), 1);
  // The report uses the locale's decimal point and semicolons: 10.0, 10.5 and 11.0 for the first
  // points, ending with 10 + 0.5 × 26 = 23.0 at the last point.
  const QString sep = QLocale().decimalPoint();
  EXPECT_TRUE(script.messages[0].startsWith("10" + sep + "0;10" + sep + "5;11" + sep + "0;"));
  EXPECT_TRUE(script.messages[0].endsWith("23" + sep + "0"));
}

TEST_F(BulkWindow, BufferCommandsOffTheItemsDoNothing) {
  fillSlot(0, 12);
  withBulkWindow([&](TUOZFormAdd& add) {
    // The list is wider than its two columns of items: the right edge holds none.
    const QPoint empty(add.RashListBox->viewport()->width() - 3, 3);
    // Guards the premise: with an item under the point the rest of the test would prove nothing.
    ASSERT_EQ(add.RashListBox->itemAt(empty), nullptr);
    add.RashListBoxContextMenu(empty);
    add.BufferCopyA->trigger();
    add.BufferShowA->trigger();
    add.RashListMenu->hide();
  });
  EXPECT_TRUE(script.messages.isEmpty());
  // The buffer stays zero and no message appears, so the copy and show actions do nothing when the
  // menu was opened off the items.
  EXPECT_EQ(app.context().curveBuffer().values[0], 0.0);
}

TEST_F(BulkWindow, FileInfoRoundTrip) {
  withBulkWindow([&](TUOZFormAdd& add) {
    add.Autor->setFocus();
    // Lowercase input comes out in upper case in the author field, including the Latin "a.".
    typeText(add.Autor, "петров a.");
    EXPECT_EQ(add.Autor->text(), "ПЕТРОВ A.");
    add.Avto->setCurrentText("ВАЗ");
    add.EngineVl->setCurrentText("1600");
    add.Prim->setPlainText("Зимняя карта");
    add.Pass->setFocus();
    typeText(add.Pass, "abc");
    add.SaveDataAdd->click();
  });
  EXPECT_EQ(script.messages,
            QStringList{"Данные сохранены в карту в памяти. В файл они попадут, когда карта будет сохранена."});
  MapImage& map = app.context().map();
  // Text fields are stored in CP1251 and read back through cp1251ToUtf8; the engine volume is
  // plain digits and is compared as it is stored.
  EXPECT_EQ(cp1251ToUtf8(map.fieldText(FileInfoField::Author)), "ПЕТРОВ A.");
  EXPECT_EQ(cp1251ToUtf8(map.fieldText(FileInfoField::Vehicle)), "ВАЗ");
  EXPECT_EQ(map.fieldText(FileInfoField::EngineVolume), "1600");
  EXPECT_EQ(cp1251ToUtf8(map.fieldText(FileInfoField::Note)), "Зимняя карта");
  // Here "abc" is stored as 636261, the hex codes of its characters, last first.
  EXPECT_EQ(map.passwordCode(), "636261");
  // Reopening fills the fields from the map; the password comes back decoded and is still hidden.
  withBulkWindow([&](TUOZFormAdd& add) {
    EXPECT_EQ(add.Autor->text(), "ПЕТРОВ A.");
    EXPECT_EQ(add.Avto->currentText(), "ВАЗ");
    EXPECT_EQ(add.EngineVl->currentText(), "1600");
    EXPECT_EQ(add.Prim->toPlainText(), "Зимняя карта");
    EXPECT_EQ(add.Pass->text(), "abc");
    EXPECT_EQ(add.Pass->echoMode(), QLineEdit::Password);
  });
}

TEST_F(BulkWindow, AMakeNotInTheListOpensWithNoneAndStoresAnEmptyField) {
  app.context().map().setFieldText(FileInfoField::Vehicle, "LADA SPORT");
  withBulkWindow([&](TUOZFormAdd& add) {
    // -1 means no entry is selected; saving then writes an empty field, so the unknown text is
    // dropped.
    EXPECT_EQ(add.Avto->currentIndex(), -1);
    add.SaveDataAdd->click();
  });
  EXPECT_EQ(app.context().map().fieldText(FileInfoField::Vehicle), "");
}

TEST_F(BulkWindow, EditsAreLimitedToTheirFields) {
  withBulkWindow([&](TUOZFormAdd& add) {
    EXPECT_EQ(add.Autor->maxLength(), 30);
    EXPECT_EQ(add.Pass->maxLength(), 8);
    // Setting 200 characters in code still leaves 145, so the note field cuts text down by itself.
    add.Prim->setPlainText(QString(200, QChar('x')));
    EXPECT_EQ(add.Prim->toPlainText().size(), 145);
  });
}

}  // namespace
}  // namespace zelt::test
