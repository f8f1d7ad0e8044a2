// The extra outputs window crops thresholds to the chosen signal and stores on every close.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "options_add_support.h"
#include "params/OptionsAdd_f.h"
#include "params/param_pack.h"
#include "params/params_test_support.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

using OptionsAddCropTest = OptionsAddWindowTest;

TEST_F(OptionsAddCropTest, IdleValveBySpeedSwitchedToLoadOrVoltageShowsAndStoresCroppedThresholds) {
  struct Case {
    int signal;
    int shown;
    int stored;
  };
  for (const Case& c : {Case{2, 16, 16}, Case{4, 15, 150}}) {  // "Расход" 1..16, "Напряжение" 2..15
    auto& w = open();
    ASSERT_EQ(w.EPHHOff->exactValue(), 1700);
    ASSERT_EQ(w.EPHHOn->exactValue(), 1900);
    w.EPHHName->setCurrentIndex(c.signal);
    EXPECT_EQ(w.EPHHOff->exactValue(), c.shown) << c.signal;
    EXPECT_EQ(w.EPHHOn->exactValue(), c.shown) << c.signal;
    close();
    EXPECT_EQ(image()[36], c.signal + 1);
    EXPECT_EQ(image()[37], c.stored) << c.signal;
    EXPECT_EQ(image()[39], c.stored) << c.signal;
    applyStartupDefaults(image());  // back to speed 1700 / 1900 for the next case
  }
}

TEST_F(OptionsAddCropTest, PowerOutputSwitchedToSpeedWithTheDefaultZeroStoresTheLowestSpeed) {
  auto& w = open();
  w.AUXMode->click();
  w.AUXName->setCurrentIndex(2);  // "Обороты"
  EXPECT_EQ(w.AUXData->exactValue(), 400);
  close();
  EXPECT_EQ(word(image(), 27), 25000);  // 400 rpm, not the 259 rpm that 0 gave before
}

TEST_F(OptionsAddCropTest, ATypedThresholdCroppedToItsSignalsLimitsSaysSoWithTheRange) {
  auto& w = open();
  w.EPHHName->setCurrentIndex(2);  // "Расход" 1..16
  const QSize size = w.size();
  EXPECT_TRUE(w.InputNote->text().isEmpty());
  typeInto(w.EPHHOff, QStringLiteral("40"), false);
  w.EPHHOn->setFocus(Qt::TabFocusReason);  // leaving the field crops
  EXPECT_EQ(w.EPHHOff->exactValue(), 16);
  EXPECT_EQ(w.InputNote->text(), QStringLiteral("40 вне пределов (от 1 до 16): взято 16"));
  EXPECT_TRUE(w.InputNote->isVisible());
  EXPECT_EQ(w.size(), size);  // the note has its line: the window keeps its size

  w.InputNote->clear();
  typeInto(w.EPHHOn, QStringLiteral("12"), false);  // within the limits: nothing to say
  w.EPHHOff->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w.EPHHOn->exactValue(), 12);
  EXPECT_TRUE(w.InputNote->text().isEmpty());

  w.AUXMode->click();
  w.AUXName->setCurrentIndex(2);  // "Обороты": 400 up to the tachometer's scale limit
  typeInto(w.AUXData, QStringLiteral("100"), false);
  w.EPHHOn->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w.AUXData->exactValue(), 400);
  EXPECT_TRUE(w.InputNote->text().startsWith(QStringLiteral("100 вне пределов (от 400 до ")))
      << w.InputNote->text().toStdString();
  // An engine speed travels as a period code: the window says what comes back.
  w.InputNote->clear();
  typeInto(w.AUXData, QStringLiteral("6200"), false);
  w.EPHHOn->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w.InputNote->text(), QStringLiteral("будет 6203 об/мин: блок хранит период"));
  EXPECT_EQ(w.AUXData->exactValue(), 6203);  // what is shown is what the controller gets
  close();
  EXPECT_EQ(image()[37], 16);
}

TEST_F(OptionsAddCropTest, EscapeClosesAndStoresAndTheWindowSaysSo) {
  auto& w = open();
  EXPECT_TRUE(w.StoreNote->isVisible());
  EXPECT_TRUE(w.StoreNote->text().contains(QStringLiteral("Esc")));
  EXPECT_EQ(w.CloseB->text(), QStringLiteral("Закрыть"));
  w.ManySpark->click();
  w.EPHHName->setCurrentIndex(2);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(image()[9] & 1, 1);
  EXPECT_EQ(image()[37], 16);
  window.reset();

  auto& again = open();
  again.ManySpark->click();
  again.CloseB->click();
  EXPECT_FALSE(again.isVisible());
  EXPECT_EQ(image()[9] & 1, 0);
}

}  // namespace
}  // namespace zelt::test
