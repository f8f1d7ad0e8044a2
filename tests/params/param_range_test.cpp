// Values outside the fields' ranges, what a speed is stored as, and the pressure sensor set-up
// against an unpack.
#include <gtest/gtest.h>

#include "params/dad_autocalibration.h"
#include "params/options_add.h"
#include "params/param_pack.h"
#include "params/param_values.h"

namespace zelt {
namespace {

// An image as a controller may hold it: period codes of 1 (10 000 000 rpm), 0 teeth, a
// maximum idle advance of 0 and a debug word above 1023. Every other field is in range.
ParamImage outOfRangeImage() {
  // The image starts from the design image, so only the bytes set below fall outside their ranges.
  ParamValues design;
  ParamImage image{};
  PackEEPROM(design, image);
  image[0] = 4;
  image[3] = 0;                        // MaxUOZHH 0° (20..40)
  image[4] = 1, image[5] = 0;          // RPMHH code 1: 10 000 000 rpm
  image[6] = 0, image[7] = 0;          // MaxRPM code 0: 10 000 000 rpm
  image[11] = 0;                       // DPKVTotal 0 (2..254)
  image[32] = 0x00, image[33] = 0x08;  // Debug1 2048 (0..1023)
  return image;
}

// Unpack does not clamp. outOfRangeFields returns the out-of-range fields in the order checked
// here, and returns nothing for the defaults.
TEST(ParamRanges, UnpackShowsWhatTheImageHoldsAndListsTheFieldsOutside) {
  ParamValues values;
  UnPackEEPROM(outOfRangeImage(), values);
  EXPECT_EQ(values.RPMHH, 10'000'000);
  EXPECT_EQ(values.MaxRPM, 10'000'000);
  EXPECT_EQ(values.DPKVTotal, 0);
  EXPECT_EQ(outOfRangeFields(values),
            (std::vector<ParamField>{ParamField::MaxRPM, ParamField::DPKVTotal, ParamField::RPMHH,
                                     ParamField::MaxUOZHH, ParamField::Debug1}));
  EXPECT_TRUE(outOfRangeFields(ParamValues{}).empty());
}

// For each field, the question gives its caption, its value and "от min до max". CalibrVolt prints
// with its two decimals.
TEST(ParamRanges, TheQuestionNamesEachFieldItsValueAndItsRange) {
  ParamValues values;
  values.MaxRPM = 10'000'000;
  values.DPKVTotal = 0;
  const std::string question = outOfRangeQuestion(values, outOfRangeFields(values));
  EXPECT_NE(question.find("Максимальные обороты: 10000000 (от 400 до 13000)"), std::string::npos) << question;
  EXPECT_NE(question.find("Зубов на диске ДПКВ: 0 (от 2 до 254)"), std::string::npos) << question;
  EXPECT_EQ(paramFieldRangeText(ParamField::CalibrVolt), "от -10.00 до 10.00");
}

// A speed is judged by its period code. 13003 and 13000 both give code 769, so both are in range,
// while 13020 gives 768, which is out. For RPMHH, 2501 gives 3998, below the 4000 of 2500, so it
// is out.
TEST(ParamRanges, ASpeedIsInRangeWhenItsPeriodCodeIs) {
  struct Case {
    ParamField field;
    double value;
    bool inRange;
  };
  for (const Case& c : {Case{ParamField::MaxRPM, 13000, true}, Case{ParamField::MaxRPM, 13003, true},
                        Case{ParamField::MaxRPM, 13020, false}, Case{ParamField::MaxRPM, 399, false},
                        Case{ParamField::RPMHH, 400, true}, Case{ParamField::RPMHH, 2501, false},
                        Case{ParamField::RPMHH, 2600, false}, Case{ParamField::BuzzRPMValue, 20000, true},
                        Case{ParamField::DPKVTotal, 1, false}, Case{ParamField::Oktan, -16, true},
                        Case{ParamField::Oktan, -16.5, false}}) {
    EXPECT_EQ(paramFieldInRange(c.field, c.value), c.inRange)
        << paramFieldInfo(c.field).name << " " << c.value;
  }
}

// For a speed, the stored value is the speed its period code gives back. 6500 gives code 1538,
// which reads as 6501. 5900 gives 1694, which reads as 5903. Fields that are not speeds come back
// as typed.
TEST(ParamRanges, SpeedsComeBackAsTheirPeriodCodesGiveThem) {
  struct Case {
    ParamField field;
    double typed;
    double stored;
  };
  for (const Case& c : {Case{ParamField::MaxRPM, 6500, 6501}, Case{ParamField::MaxRPM, 5900, 5903},
                        Case{ParamField::RPMHH, 850, 850}, Case{ParamField::MaxRPM, 13000, 13003},
                        Case{ParamField::BuzzRPMValue, 1999, 1999}, Case{ParamField::Oktan, 2.5, 2.5},
                        Case{ParamField::EPHHDelay, 1.9, 1.9}}) {
    EXPECT_EQ(paramFieldStoredValue(c.field, c.typed), c.stored) << paramFieldInfo(c.field).name;
    // What is shown is what pack and unpack give back.
    if (c.field == ParamField::MaxRPM) {
      ParamValues values;
      values.MaxRPM = c.typed;
      ParamImage image{};
      PackEEPROM(values, image);
      ParamValues back;
      UnPackEEPROM(image, back);
      EXPECT_EQ(back.MaxRPM, c.stored);
    }
  }
}

// keepDadMeasurements copies DADNU, DADOffset1 and DADOffset16 from the measured values. It leaves
// every other unpacked field as it is.
TEST(DadMeasurements, AnUnpackDuringTheSetUpKeepsTheThreeMeasuredValues) {
  ParamValues measured;
  measured.DADNU = 4.1;
  measured.DADOffset1 = 1.2;
  measured.DADOffset16 = 3.9;
  ParamValues unpacked;
  UnPackEEPROM(outOfRangeImage(), unpacked);
  keepDadMeasurements(measured, unpacked);
  EXPECT_EQ(unpacked.DADNU, 4.1);
  EXPECT_EQ(unpacked.DADOffset1, 1.2);
  EXPECT_EQ(unpacked.DADOffset16, 3.9);
  EXPECT_EQ(unpacked.MaxRPM, 10'000'000);  // everything else is the image's
}

constexpr int kScaleLimit = 6510;

// The startup defaults give thresholds of 1700 and 1900. Switching the signal crops both to the
// new signal's upper limit. For voltage, the limit of 15 is stored as 150, so that byte is in
// tenths.
TEST(OptionsAddSignalChange, ThresholdsAreCroppedToTheNewSignalsLimits) {
  ParamImage image{};
  applyStartupDefaults(image);  // idle valve by speed, 1700 / 1900
  struct Case {
    const char* what;
    int signal;
    int off;
    int on;
    int byte37;
    int byte39;
  };
  for (const Case& c : {Case{"load", 2, 16, 16, 16, 16}, Case{"voltage", 4, 15, 15, 150, 150},
                        Case{"temperature", 3, 125, 125, 125, 125}}) {
    OptionsAddModel model(image, kScaleLimit);
    model.setEPHHName(c.signal);
    EXPECT_EQ(model.values().EPHHOff, c.off) << c.what;
    EXPECT_EQ(model.values().EPHHOn, c.on) << c.what;
    ParamImage stored = image;
    model.store(stored);
    EXPECT_EQ(stored[37], c.byte37) << c.what;
    EXPECT_EQ(stored[39], c.byte39) << c.what;
  }
}

// Ticking the output sets AUXData to 1. Switching to speed raises it to 400, stored as period code
// 25000 in bytes 27..28. Switching back crops 9000 to 16.
TEST(OptionsAddSignalChange, PowerOutputBySpeedFromTheDefaultZeroStoresTheLowestSpeed) {
  ParamImage image{};
  OptionsAddModel model(image, kScaleLimit);
  model.setAUXMode(true);
  EXPECT_EQ(model.values().AUXData, 1);  // "Расход" 1..16: ticking applies the signal
  model.setAUXName(2);                   // "Обороты"
  EXPECT_EQ(model.values().AUXData, 400);
  model.store(image);
  EXPECT_EQ(image[27] | image[28] << 8, 25000);  // the period code of 400 rpm
  model.setAUXData(9000);
  model.setAUXName(0);  // back to "Расход": 9000 would be stored as its low byte
  EXPECT_EQ(model.values().AUXData, 16);
}

// Signal 0 crops the switch-off value to 4 and keeps the switch-on value of 1900. A model opened
// on an image shows its bytes as stored, even when they fall outside the signal's limits.
TEST(OptionsAddSignalChange, StrobeKeepsTheSwitchOnValueAndOpeningCropsNothing) {
  ParamImage image{};
  applyStartupDefaults(image);
  {
    OptionsAddModel model(image, kScaleLimit);
    model.setEPHHName(0);  // "Стробоскоп": coil 1..4; no switch-on threshold
    EXPECT_EQ(model.values().EPHHOff, 4);
    EXPECT_EQ(model.values().EPHHOn, 1900);
  }
  image[36] = 3;  // "Расход" with bytes that lie outside 1..16
  image[37] = 40;
  image[39] = 0;
  const OptionsAddModel opened(image, kScaleLimit);
  EXPECT_EQ(opened.values().EPHHOff, 40);
  EXPECT_EQ(opened.values().EPHHOn, 0);
}

}  // namespace
}  // namespace zelt

namespace zelt {
namespace {

// A cropped value gives "typed вне пределов (range): взято limit". A speed whose period code
// changes it gives "будет N об/мин…". The two parts are joined by "; ". A value kept as typed
// gives an empty note. Numbers use a comma unless '.' is passed.
TEST(ParamInputNotes, ACroppedValueNamesTheRangeAndASpeedSaysWhatItsPeriodCodeGivesBack) {
  struct Case {
    ParamField field;
    double typed;
    const char* note;
  };
  const Case cases[] = {
      {ParamField::Oktan, -50, "-50,0 вне пределов (от -16,0 до 16,0): взято -16,0"},
      {ParamField::RPMHH, 99999, "99999 вне пределов (от 400 до 2500): взято 2500"},
      {ParamField::MaxRPM, 6200, "будет 6203 об/мин: блок хранит период"},
      {ParamField::MaxRPM, 99999,
       "99999 вне пределов (от 400 до 13000): взято 13000; будет 13003 об/мин: блок хранит период"},
      {ParamField::CalibrVolt, 10.5, "10,50 вне пределов (от -10,00 до 10,00): взято 10,00"},
      {ParamField::Oktan, 3.5, ""},   // in range, stored as typed
      {ParamField::RPMHH, 2500, ""},  // a speed whose period code gives it back exactly
      {ParamField::MaxRPM, 5000, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paramFieldInputNote(c.field, c.typed), c.note) << c.typed;
  }
  EXPECT_EQ(paramFieldInputNote(ParamField::Oktan, -50, '.'),
            "-50.0 вне пределов (от -16.0 до 16.0): взято -16.0");
}

}  // namespace
}  // namespace zelt
