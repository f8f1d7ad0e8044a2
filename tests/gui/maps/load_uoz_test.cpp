/*
 * Tests the window that loads timing curves from a file into the open map, for .zfd, .kvz and .z5u
 * files and for unknown or unreadable files. Each test fills parts of the current map, opens a
 * TLoadUOZ on a fixture with scripted dialogs, sets its boxes and lists, and clicks LoadB. The
 * checks then read the map's curves, parameters and text fields, and the characteristic the editor
 * shows. fullMapValue gives the fixture's expected values, so a slot that keeps its earlier fill
 * shows it was skipped.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "maps/LoadUOZ_f.h"
#include "maps_gui_support.h"
#include "text/cp1251.h"

namespace zelt::test {
namespace {

// Fixture paths are built from the test data folder fixed at build time.
QString fixture(const char* name) {
  return QStringLiteral(ZELT_TEST_DATA_DIR "/maps/") + QString::fromLatin1(name);
}

// The fixture's value at a slot and position of full_map.zfd.
double fullMapValue(int slot, int k) {
  // Values run from 0 to 59.5 in steps of 0.5. For slot 19, point 4: (133 + 12) % 120 = 25, which
  // gives 12.5.
  return ((7 * slot + 3 * k) % 120) * 0.5;
}

class LoadingWindow : public MapWindowTest {
 protected:
  std::unique_ptr<TLoadUOZ> open(const QString& file) {
    auto window = std::make_unique<TLoadUOZ>(app.context(), file);
    // The scripted dialogs record messages instead of showing them.
    window->dialogs = script.make();
    return window;
  }
  // Sets every parameter byte, so a byte left unchanged after a load shows the parameters were
  // skipped.
  void fillParams(std::uint8_t value) {
    for (auto& b : app.context().map().params()) b = value;
  }
};

// A .zfd file enables every part. HARSelect and the target list UOZNum1 are disabled with nothing
// chosen, and all 16 curves start ticked.
TEST_F(LoadingWindow, ZfdOpensWithEverythingTickedAndNoTargetCharacteristic) {
  auto w = open(fixture("full_map.zfd"));
  EXPECT_EQ(w->windowTitle(), "Загрузка карт УОЗ");
  EXPECT_EQ(w->UOZNum->count(), 4);
  EXPECT_EQ(w->UOZNum->itemText(0), "Бензин 1     ");
  EXPECT_TRUE(w->UOZNum->isEnabled());
  for (QCheckBox* box : {w->LoadPusk, w->LoadHH, w->LoadTemp, w->LoadCharge, w->ParamSys}) {
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
  }
  EXPECT_FALSE(w->HARSelect->isChecked());
  EXPECT_FALSE(w->HARSelect->isEnabled());
  EXPECT_EQ(w->UOZNum1->currentIndex(), -1);
  EXPECT_FALSE(w->UOZNum1->isEnabled());
  for (int n = 0; n < 16; ++n) EXPECT_EQ(w->RashListBox->item(n)->checkState(), Qt::Checked);
}

// Ticks are kept per characteristic, so unticking curve 2 on index 1 does not affect index 0.
// After the load, slot 18 keeps its 3.5 while slot 19 and the dwell slot take the file's values.
TEST_F(LoadingWindow, ZfdWithOneGasCurveUntickedKeepsThatSlotOnly) {
  fillSlot(18, 3.5);
  fillSlot(19, 3.5);
  auto w = open(fixture("full_map.zfd"));
  w->UOZNum->setCurrentIndex(1);
  w->RashListBox->item(2)->setCheckState(Qt::Unchecked);
  w->UOZNum->setCurrentIndex(0);  // the flags stay with their characteristic
  EXPECT_EQ(w->RashListBox->item(2)->checkState(), Qt::Checked);
  w->UOZNum->setCurrentIndex(1);
  EXPECT_EQ(w->RashListBox->item(2)->checkState(), Qt::Unchecked);
  w->LoadB->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(curves().value(18, 4), 3.5);
  EXPECT_EQ(curves().value(19, 4), fullMapValue(19, 4));
  EXPECT_EQ(curves().value(kDwellSlot, 4), fullMapValue(kDwellSlot, 4));
  EXPECT_EQ(curves().value(100, 5), -1.25);  // reserved slots are always taken
  EXPECT_EQ(cp1251ToUtf8(app.context().map().fieldText(FileInfoField::Author)), "ИВАНОВ");
  // The editor then shows the characteristic that was loaded.
  EXPECT_EQ(form->characteristic(), 1);
  EXPECT_TRUE(script.messages.isEmpty());
}

// With ParamSys unticked, byte 3 keeps 0x5A. A second load with it ticked takes the fixture's
// byte, (37 × 3 + 11) & 0xFF = 122.
TEST_F(LoadingWindow, ZfdWithoutSystemParametersLeavesTheParameterImage) {
  fillParams(0x5A);
  auto w = open(fixture("full_map.zfd"));
  w->ParamSys->setChecked(false);
  w->LoadB->click();
  EXPECT_EQ(app.context().map().params()[3], 0x5A);
  auto again = open(fixture("full_map.zfd"));
  again->LoadB->click();
  EXPECT_EQ(app.context().map().params()[3], (37 * 3 + 11) & 0xFF);
}

TEST_F(LoadingWindow, ZfdWithAForeignMagicSaysSoAndLeavesTheParameters) {
  QTemporaryDir dir;
  QFile in(fixture("full_map.zfd"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  // Altering one byte gives the file an unrecognised magic. The parameters are refused and their
  // box is unticked and disabled, yet the curves and text fields still load.
  bytes[198] = 'Q';
  const QString path = dir.filePath("foreign.zfd");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  fillParams(0x5A);
  auto w = open(path);
  w->LoadB->click();
  EXPECT_EQ(script.messages, QStringList{"Формат данных не соответствует версии программы."});
  EXPECT_FALSE(w->ParamSys->isChecked());
  EXPECT_FALSE(w->ParamSys->isEnabled());
  EXPECT_EQ(app.context().map().params()[3], 0x5A);
  EXPECT_EQ(curves().value(7, 2), fullMapValue(7, 2));
  EXPECT_EQ(cp1251ToUtf8(app.context().map().fieldText(FileInfoField::Vehicle)), "ВАЗ");
}

// The open map's own password code survives loading a file.
TEST_F(LoadingWindow, ZfdKeepsTheUsersOwnPassword) {
  app.context().map().setPasswordCode("636261");
  auto w = open(fixture("full_map.zfd"));
  w->LoadB->click();
  EXPECT_EQ(app.context().map().passwordCode(), "636261");
  EXPECT_EQ(app.context().map().magic(), "ZTFD006");
}

// A .kvz file holds one curve set. The source list is fixed, HARSelect is forced on, and UOZNum1
// picks the target characteristic, here 2. Only curve 0 stays ticked, so slot 33 keeps its 1.
TEST_F(LoadingWindow, KvzIntoPetrolTwoWithOneCurve) {
  fillSlot(32, 1);
  fillSlot(33, 1);
  auto w = open(fixture("kvrn.kvz"));
  EXPECT_EQ(w->UOZNum->itemText(0), "KVRN-LT");
  EXPECT_FALSE(w->UOZNum->isEnabled());
  EXPECT_TRUE(w->HARSelect->isChecked());
  EXPECT_FALSE(w->HARSelect->isEnabled());
  EXPECT_TRUE(w->UOZNum1->isEnabled());
  EXPECT_EQ(w->UOZNum1->currentIndex(), 0);
  EXPECT_FALSE(w->ParamSys->isEnabled());
  EXPECT_FALSE(w->LoadTemp->isEnabled());
  w->UOZNum1->setCurrentIndex(2);
  w->SelectNoneB->click();
  w->RashListBox->item(0)->setCheckState(Qt::Checked);
  w->LoadB->click();
  // Curve 1 at 610 rpm lies between 10.5 (600) and 11.5 (720): 10.58 truncates to 10.5; above
  // 7500 rpm the file's last value, (21 + 30) × 0.5.
  EXPECT_EQ(curves().value(32, 0), 10.5);
  EXPECT_EQ(curves().value(32, 26), 25.5);
  EXPECT_EQ(curves().value(33, 0), 1.0);
  // Start and idle curves over the idle grid: 476 rpm lies between 8.0 (440) and 8.5 (480);
  // 2500 rpm is beyond 800, so the last value.
  EXPECT_EQ(curves().value(kStartSlot, 0), 8.0);
  EXPECT_EQ(curves().value(kStartSlot, 17), 12.5);
  EXPECT_EQ(curves().value(kIdleSlot, 17), 7.5);
  EXPECT_EQ(form->characteristic(), 2);
}

// For a .z5u file, position 25 of the loaded curve is set to 0 and position 26 keeps its 7. Point
// 3 of slot 5 reads 6.5, and start point 20 reads 11.
TEST_F(LoadingWindow, Z5uSetsPosition25ToZeroAndKeeps26) {
  curves().setValue(5, 26, 7);
  curves().setValue(5, 25, 7);
  auto w = open(fixture("free_edition.z5u"));
  EXPECT_FALSE(w->ParamSys->isEnabled());
  EXPECT_FALSE(w->LoadCharge->isChecked());
  EXPECT_FALSE(w->HARSelect->isEnabled());
  w->UOZNum->setCurrentIndex(3);
  w->LoadB->click();
  EXPECT_EQ(curves().value(5, 3), 5 + 1.5);
  EXPECT_EQ(curves().value(5, 25), 0.0);
  EXPECT_EQ(curves().value(5, 26), 7.0);
  EXPECT_EQ(curves().value(kStartSlot, 20), 1.0 + 0.5 * 20);
  EXPECT_EQ(form->characteristic(), 3);
}

// An unknown file ending accepts the dialog without loading anything or showing a message, and the
// editor stays on characteristic 6.
TEST_F(LoadingWindow, AnUnknownEndingLoadsNothingAndClosesWithTheEditorRefreshed) {
  fillSlot(0, 4);
  form->showCharacteristic(6);
  QTemporaryDir dir;
  const QString path = dir.filePath("map.zfx");
  QFile::copy(fixture("full_map.zfd"), path);
  auto w = open(path);
  w->LoadB->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(curves().value(0, 3), 4.0);
  EXPECT_TRUE(script.messages.isEmpty());
  EXPECT_EQ(form->characteristic(), 6);
}

// An unreadable path gives exactly one message and leaves slot 0 at 4.
TEST_F(LoadingWindow, AFileThatCannotBeReadSaysSoAndLoadsNothing) {
  fillSlot(0, 4);
  auto w = open(QStringLiteral("/nonexistent-folder/map.zfd"));
  w->LoadB->click();
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_EQ(curves().value(0, 3), 4.0);
}

}  // namespace
}  // namespace zelt::test
