/*
 * Opens and closes the extra outputs window over a fake application and checks how each output's
 * mode byte, signal and threshold are read from and written to the parameter image. Thresholds are
 * stored per signal: engine speed as 10000000 divided by rpm and truncated, voltage in tenths,
 * temperature as a signed byte, and the strobe coil number as it is. Each close stores, even
 * without changes. The power and DH4 mode bytes in these cases fit 2 × signal index + active
 * choice + 2, and 0 means the box is cleared.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <memory>

#include "options_add_support.h"
#include "params/OptionsAdd_f.h"
#include "params/ParamsForm_f.h"
#include "params/params_test_support.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

using OptionsAddTest = OptionsAddWindowTest;

TEST_F(OptionsAddTest, IdleValveOpensWithTheStartupThresholds) {
  auto& w = open();
  EXPECT_TRUE(w.EPHHMode->isChecked());
  EXPECT_EQ(w.EPHHName->currentText(), QStringLiteral("Обороты"));
  // The startup codes 5882 and 5263 read as 10000000 / 5882 = 1700 and 10000000 / 5263 = 1900 rpm.
  EXPECT_EQ(w.EPHHOff->exactValue(), 1700);
  EXPECT_EQ(w.EPHHOn->exactValue(), 1900);
  EXPECT_EQ(w.EPHHOffLabel->text(), QStringLiteral("Порог отключения"));
  EXPECT_EQ(w.EPHHOn->minimumLimit(), 400);
  // The upper speed limit follows the tachometer's visible maximum in the display options.
  EXPECT_EQ(w.EPHHOn->maximumLimit(), app.context().options().maxRpmVisible);
  EXPECT_TRUE(w.EPHHOn->isEnabled());
  // The outputs that are off show their design state, disabled.
  EXPECT_FALSE(w.AUXMode->isChecked());
  EXPECT_FALSE(w.AUXName->isEnabled());
  EXPECT_FALSE(w.AUXData->isEnabled());
  EXPECT_FALSE(w.AUXActive->isEnabled());
  EXPECT_EQ(w.AUXName->currentText(), QStringLiteral("Расход"));
  EXPECT_EQ(w.DH4Active->currentText(), QStringLiteral("Включить"));
}

TEST_F(OptionsAddTest, OpeningAndClosingWithoutChangesRewritesTheOutputsThatAreOn) {
  setWord(image(), 37, 5001);
  image()[41] = 2 * 3 + 0 + 2;  // DH4 by "Напряжение"
  image()[42] = 135;
  image()[43] = 0x77;
  open();
  // 5001 reads as 10000000 / 5001 = 1999.6, shown as 1999, and the voltage 135 shows as whole
  // volts, 13.
  EXPECT_EQ(window->EPHHOff->exactValue(), 1999);
  EXPECT_EQ(window->DH4Data->exactValue(), 13);
  close();
  // Storing 1999 gives 10000000 / 1999 = 5002, so an untouched window still rewrites the word; the
  // unchanged 1900 rpm becomes 5263 again.
  EXPECT_EQ(word(image(), 37), 5002);
  EXPECT_EQ(word(image(), 39), 5263);
  // 13 volts go back as 130 tenths.
  EXPECT_EQ(image()[42], 130);
  EXPECT_EQ(image()[43], 0x77);  // a one-byte threshold leaves the next byte
}

TEST_F(OptionsAddTest, VoltageThresholdsAreWholeVolts) {
  image()[36] = 5;  // "Напряжение"
  image()[37] = 135;
  image()[39] = 121;
  auto& w = open();
  // Tenths 135 and 121 show as 13 and 12, and the typed 14 goes back as 140.
  EXPECT_EQ(w.EPHHOff->exactValue(), 13);
  EXPECT_EQ(w.EPHHOn->exactValue(), 12);
  EXPECT_EQ(w.EPHHOn->minimumLimit(), 2);
  EXPECT_EQ(w.EPHHOn->maximumLimit(), 15);
  typeInto(w.EPHHOn, QStringLiteral("14"));
  close();
  EXPECT_EQ(image()[37], 130);
  EXPECT_EQ(image()[39], 140);
}

TEST_F(OptionsAddTest, TemperatureOfMinus40IsStoredAs216) {
  auto& w = open();
  w.DH4Mode->click();
  w.DH4Name->setCurrentIndex(1);  // "Температура"
  EXPECT_EQ(w.DH4Data->minimumLimit(), -40);
  typeInto(w.DH4Data, QStringLiteral("-40"));
  close();
  EXPECT_EQ(image()[41], 4);
  // −40 is written as the byte 256 − 40 = 216 and reads back as −40; mode 4 = 2 × 1 + 0 + 2.
  EXPECT_EQ(image()[42], 216);
  open();
  EXPECT_EQ(window->DH4Name->currentText(), QStringLiteral("Температура"));
  EXPECT_EQ(window->DH4Data->exactValue(), -40);
}

TEST_F(OptionsAddTest, PowerOutputByEbnSwitchingOffGivesModeElevenAndNoThreshold) {
  // A preset threshold byte must survive: with the ЭБН signal there is no threshold, so byte 27 is
  // left alone.
  image()[27] = 0x5A;
  auto& w = open();
  w.AUXMode->click();
  EXPECT_TRUE(w.AUXData->isEnabled());
  w.AUXName->setCurrentIndex(4);  // "ЭБН"
  EXPECT_FALSE(w.AUXData->isEnabled());
  EXPECT_TRUE(w.AUXActive->isEnabled());
  w.AUXActive->setCurrentIndex(1);  // "Отключить"
  close();
  // Mode 11 = 2 × 4 (ЭБН) + 1 (Отключить) + 2.
  EXPECT_EQ(image()[26], 11);
  EXPECT_EQ(image()[27], 0x5A);
  open();
  EXPECT_EQ(window->AUXName->currentText(), QStringLiteral("ЭБН"));
  EXPECT_EQ(window->AUXActive->currentText(), QStringLiteral("Отключить"));
  EXPECT_FALSE(window->AUXData->isEnabled());
}

TEST_F(OptionsAddTest, Dh4BySpeedAt3000GivesModeSixAndCode3333) {
  auto& w = open();
  w.DH4Mode->click();
  w.DH4Name->setCurrentIndex(2);  // "Обороты"
  typeInto(w.DH4Data, QStringLiteral("3000"));
  close();
  // 3000 rpm gives 10000000 / 3000 = 3333 after truncation; mode 6 = 2 × 2 + 0 + 2.
  EXPECT_EQ(image()[41], 6);
  EXPECT_EQ(word(image(), 42), 3333);
}

TEST_F(OptionsAddTest, ClearedBoxStoresModeZeroAndLeavesItsThresholds) {
  image()[41] = 6;
  setWord(image(), 42, 3333);
  auto& w = open();
  EXPECT_EQ(w.DH4Data->exactValue(), 3000);
  w.DH4Mode->click();
  EXPECT_FALSE(w.DH4Name->isEnabled());
  EXPECT_FALSE(w.DH4Data->isEnabled());
  EXPECT_FALSE(w.DH4Active->isEnabled());
  close();
  // Clearing the box writes mode 0 but leaves the threshold word in place.
  EXPECT_EQ(image()[41], 0);
  EXPECT_EQ(word(image(), 42), 3333);
  // Nothing is read for a mode byte of 0: the panel shows its own design values.
  open();
  EXPECT_FALSE(window->DH4Mode->isChecked());
  EXPECT_EQ(window->DH4Name->currentText(), QStringLiteral("Расход"));
  EXPECT_EQ(window->DH4Data->exactValue(), 0);
}

TEST_F(OptionsAddTest, StrobeDisablesTheSwitchOnThresholdAndRelabelsTheOther) {
  auto& w = open();
  w.EPHHName->setCurrentIndex(0);  // "Стробоскоп"
  EXPECT_FALSE(w.EPHHOn->isEnabled());
  EXPECT_EQ(w.EPHHOffLabel->text(), QStringLiteral("Вывод на катушку"));
  EXPECT_EQ(w.EPHHOff->minimumLimit(), 1);
  EXPECT_EQ(w.EPHHOff->maximumLimit(), 4);
  // Byte 36 takes the signal index plus one, so strobe stores 1; the coil number 3 goes into word
  // 37, and word 39 keeps 5263.
  EXPECT_EQ(w.EPHHOff->exactValue(), 4);  // applying a signal crops the value to the coils 1..4
  typeInto(w.EPHHOff, QStringLiteral("3"));
  close();
  EXPECT_EQ(image()[36], 1);
  EXPECT_EQ(word(image(), 37), 3);
  EXPECT_EQ(word(image(), 39), 5263);
}

TEST_F(OptionsAddTest, SpeedThresholdIsLimitedByTheTachometerScale) {
  DisplayOptions options = app.context().options();
  options.maxRpmVisible = 6510;
  app.context().setOptions(options);
  auto& w = open();
  w.AUXMode->click();
  w.AUXName->setCurrentIndex(2);  // "Обороты"
  EXPECT_EQ(w.AUXData->maximumLimit(), 6510);
  typeInto(w.AUXData, QStringLiteral("9000"));
  // A typed 9000 above the limit is cropped to 6510, and the stored code is 10000000 / 6510 =
  // 1536.
  EXPECT_EQ(w.AUXData->exactValue(), 6510);
  close();
  EXPECT_EQ(image()[26], 2 * 2 + 0 + 2);
  EXPECT_EQ(word(image(), 27), 10000000 / 6510);
}

TEST_F(OptionsAddTest, EachSwitchOwnsItsBit) {
  struct Case {
    // Member pointers let one loop drive each box in a fresh window.
    QCheckBox* TOptionsAdd::*box;
    std::size_t offset;
    int bit;
    const char* caption;
  };
  const std::vector<Case> cases = {
      {&TOptionsAdd::ManySpark, 9, 0, "Многоискровой режим "},
      {&TOptionsAdd::StatSpark, 9, 2, "Статическая искра"},
      {&TOptionsAdd::EndInverse, 9, 4, "Инверсия концевика"},
      {&TOptionsAdd::EnableV, 30, 1, "Включить вольтметр"},
      {&TOptionsAdd::InvertDUI, 30, 2, "Инверсия ДУИ/60-2"},
      {&TOptionsAdd::InvertDNO, 30, 3, "Инверсия ДНО"},
      {&TOptionsAdd::Mode36_1, 30, 5, "36-1"},
  };
  for (const auto& c : cases) {
    // The whole image is copied before the click, so any other byte that changes breaks the
    // equality; clicking again must restore every byte.
    const ParamImage before = image();
    auto& w = open();
    EXPECT_EQ((w.*c.box)->text(), QString::fromUtf8(c.caption));
    EXPECT_FALSE((w.*c.box)->isChecked());
    (w.*c.box)->click();
    close();
    ParamImage expected = before;
    expected[c.offset] = static_cast<std::uint8_t>(expected[c.offset] | (1U << c.bit));
    EXPECT_EQ(image(), expected) << c.caption;
    open();
    EXPECT_TRUE((window.get()->*c.box)->isChecked()) << c.caption;
    (window.get()->*c.box)->click();
    close();
    EXPECT_EQ(image(), before) << c.caption;
  }
}

TEST_F(OptionsAddTest, PackOfTheParametersWindowLeavesTheExtraBytes) {
  auto& w = open();
  w.ManySpark->click();
  w.EnableV->click();
  w.AUXMode->click();
  typeInto(w.AUXData, QStringLiteral("9"));
  close();
  const ParamImage after = image();
  // PackEEPROM of the parameters window must keep what the extra window stored: bit 0 of byte 9,
  // bit 1 of byte 30, mode byte 26 and the threshold of 9 in byte 27.
  app.context().ParamsForm->PackEEPROM();
  EXPECT_EQ(image()[9] & 1, 1);
  EXPECT_EQ(image()[30] & 2, 2);
  EXPECT_EQ(image()[26], after[26]);
  EXPECT_EQ(image()[27], 9);
}

}  // namespace
}  // namespace zelt::test
