/*
 * Covers two layers over the parameter image. readOptionsAdd and writeOptionsAdd turn the image
 * into OptionsAddValues and back. OptionsAddModel opens from an image, applies each output's
 * signal to get a label, limits and enabled state, and writes back with store(). There are three
 * outputs, each with a mode byte and threshold bytes: EPHH at 36–40, AUX at 26–28 and DH4 at
 * 41–43. Seven switches sit in bytes 9 and 30. The free helpers encode and decode mode bytes, list
 * each panel's signals and their limits, and phrase the note shown for a threshold the user typed.
 */
#include <gtest/gtest.h>

#include "params/options_add.h"
#include "params/param_pack.h"

namespace zelt {
namespace {

constexpr int kScaleLimit = 6510;  // "Ограничение шкалы оборотов тахометра" at its fifth entry

// A filled image lets a test see which bytes a write leaves untouched.
ParamImage filled(std::uint8_t value) {
  ParamImage image;
  image.fill(value);
  return image;
}

TEST(OptionsAddOpening, StartupImageOpensTheIdleValveBySpeedWithItsCodes) {
  ParamImage image{};
  applyStartupDefaults(image);
  const auto v = readOptionsAdd(image);
  EXPECT_TRUE(v.EPHHMode);
  EXPECT_EQ(v.EPHHName, 1);  // "Обороты"
  EXPECT_EQ(v.EPHHOff, 1700);
  EXPECT_EQ(v.EPHHOn, 1900);
  EXPECT_FALSE(v.AUXMode);
  EXPECT_FALSE(v.DH4Mode);
}

TEST(OptionsAddOpening, ModeByteZeroShowsThePanelDefaultsNotTheImage) {
  ParamImage image{};
  image[36] = 0;
  // The mode byte is 0, so the output is off; the thresholds in the image are ignored and the
  // panel defaults show instead, even though bytes 37–38 and 27 hold values.
  image[37] = 0x89;  // 5001
  image[38] = 0x13;
  image[26] = 0;
  image[27] = 9;
  const auto v = readOptionsAdd(image);
  EXPECT_FALSE(v.EPHHMode);
  EXPECT_EQ(v.EPHHName, 1);
  EXPECT_EQ(v.EPHHOff, 1900);
  EXPECT_EQ(v.EPHHOn, 1700);
  EXPECT_FALSE(v.AUXMode);
  EXPECT_EQ(v.AUXName, 0);
  EXPECT_EQ(v.AUXData, 0);
  EXPECT_EQ(v, OptionsAddValues{});
}

TEST(OptionsAddThresholds, VoltageIsWholeVolts) {
  ParamImage image = filled(0x77);
  image[36] = 5;    // "Напряжение"
  // Mode 5 selects signal index 4, the voltage. Voltage thresholds are one byte in tenths, kept as
  // whole volts: 135 opens as 13 and is written back as 130.
  image[37] = 135;  // opens as 13
  image[39] = 120;
  auto v = readOptionsAdd(image);
  EXPECT_EQ(v.EPHHName, 4);
  EXPECT_EQ(v.EPHHOff, 13);
  EXPECT_EQ(v.EPHHOn, 12);
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[37], 130);
  EXPECT_EQ(image[39], 120);
  EXPECT_EQ(image[38], 0x77);  // one-byte thresholds leave the next byte as it was
  EXPECT_EQ(image[40], 0x77);

  v.EPHHOff = 13;
  v.EPHHOn = 15;
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[37], 130);
  EXPECT_EQ(image[39], 150);
}

TEST(OptionsAddThresholds, TemperatureMinusFortyIsByte216) {
  // A temperature threshold takes one byte in two's complement: −40 is stored as 216.
  OptionsAddValues v;
  v.DH4Mode = true;
  v.DH4Name = 1;  // "Температура"
  v.DH4Data = -40;
  ParamImage image = filled(0x55);
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[41], 4);  // 1 × 2 + 0 + 2
  EXPECT_EQ(image[42], 216);
  EXPECT_EQ(image[43], 0x55);
  const auto back = readOptionsAdd(image);
  EXPECT_TRUE(back.DH4Mode);
  EXPECT_EQ(back.DH4Name, 1);
  EXPECT_EQ(back.DH4Data, -40);
}

TEST(OptionsAddClosing, PowerOutputEbnSwitchingOffWritesElevenAndNoThreshold) {
  // The mode byte is index × 2 + switch-off flag + 2: 4 × 2 + 1 + 2 = 11. This signal stores no
  // threshold, so bytes 27–28 keep the fill and read back as 0.
  OptionsAddValues v;
  v.AUXMode = true;
  v.AUXName = 4;    // "ЭБН"
  v.AUXActive = 1;  // "Отключить"
  v.AUXData = 12;
  ParamImage image = filled(0x3C);
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[26], 11);
  EXPECT_EQ(image[27], 0x3C);
  EXPECT_EQ(image[28], 0x3C);
  const auto back = readOptionsAdd(image);
  EXPECT_TRUE(back.AUXMode);
  EXPECT_EQ(back.AUXName, 4);
  EXPECT_EQ(back.AUXActive, 1);
  EXPECT_EQ(back.AUXData, 0);  // nothing read for "ЭБН"
}

TEST(OptionsAddClosing, Dh4BySpeedSwitchingOnAt3000) {
  OptionsAddValues v;
  v.DH4Mode = true;
  v.DH4Name = 2;  // "Обороты"
  v.DH4Active = 0;
  v.DH4Data = 3000;
  ParamImage image{};
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[41], 6);
  // 10,000,000 / 3000 = 3333.3, which truncates to 3333 and is stored little-endian.
  EXPECT_EQ(image[42], 0x05);  // 3333 = 0x0D05
  EXPECT_EQ(image[43], 0x0D);
}

TEST(OptionsAddClosing, PowerOutputByLoadAndSpeed) {
  // The load threshold takes one byte, so byte 28 keeps the fill. Speed with switch-off gives mode
  // 2 × 2 + 1 + 2 = 7 and the word 5882 for 1700 rpm. Voltage gives mode 9 and 140; byte 28 keeps
  // the 0x16 from the speed write.
  OptionsAddValues v;
  v.AUXMode = true;
  v.AUXName = 0;  // "Расход"
  v.AUXData = 16;
  ParamImage image = filled(0x99);
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[26], 2);
  EXPECT_EQ(image[27], 16);
  EXPECT_EQ(image[28], 0x99);

  v.AUXName = 2;  // "Обороты"
  v.AUXActive = 1;
  v.AUXData = 1700;
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[26], 7);
  EXPECT_EQ(image[27], 0xFA);  // 5882
  EXPECT_EQ(image[28], 0x16);

  v.AUXName = 3;  // "Напряжение"
  v.AUXData = 14;
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[26], 9);
  EXPECT_EQ(image[27], 140);
  EXPECT_EQ(image[28], 0x16);
}

TEST(OptionsAddClosing, ClearedBoxStoresZeroAndKeepsTheThresholds) {
  // With all three boxes cleared, only the mode bytes become 0. The startup thresholds stay:
  // 0x16FA = 5882 (1700 rpm) and 0x148F = 5263 (1900 rpm), and the power and DH4 threshold bytes
  // keep their values.
  ParamImage image{};
  applyStartupDefaults(image);
  image[26] = 6;  // power output by "Обороты"
  image[27] = 0x05;
  image[28] = 0x0D;
  image[41] = 2;
  image[42] = 7;
  auto v = readOptionsAdd(image);
  v.EPHHMode = false;
  v.AUXMode = false;
  v.DH4Mode = false;
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[36], 0);
  EXPECT_EQ(image[37], 0xFA);
  EXPECT_EQ(image[38], 0x16);
  EXPECT_EQ(image[39], 0x8F);
  EXPECT_EQ(image[40], 0x14);
  EXPECT_EQ(image[26], 0);
  EXPECT_EQ(image[27], 0x05);
  EXPECT_EQ(image[28], 0x0D);
  EXPECT_EQ(image[41], 0);
  EXPECT_EQ(image[42], 7);
  EXPECT_EQ(readOptionsAdd(image), OptionsAddValues{});
}

TEST(OptionsAddClosing, UnchangedWindowRewritesTheOutputsThatAreOn) {
  // Opening and storing without any edit still re-encodes every output that is on: 5001 reads as
  // 1999 rpm and is written as 5002, and a voltage of 135 becomes 130. Values that survive the
  // round trip, such as 5263 and the load byte 11, are unchanged.
  ParamImage image = filled(0);
  image[36] = 2;     // "Обороты"
  image[37] = 0x89;  // 5001
  image[38] = 0x13;
  image[39] = 0x8F;  // 5263
  image[40] = 0x14;
  image[26] = 8;  // "Напряжение", "Включить"
  image[27] = 135;
  image[41] = 3;  // "Расход", "Отключить"
  image[42] = 11;
  OptionsAddModel model(image, kScaleLimit);
  model.store(image);
  EXPECT_EQ(image[37], 0x8A);  // 5002
  EXPECT_EQ(image[38], 0x13);
  EXPECT_EQ(image[39], 0x8F);
  EXPECT_EQ(image[40], 0x14);
  EXPECT_EQ(image[26], 8);
  EXPECT_EQ(image[27], 130);
  EXPECT_EQ(image[41], 3);
  EXPECT_EQ(image[42], 11);
}

TEST(OptionsAddStrobe, CoilNumberInTheWordAndNoSwitchOnThreshold) {
  // Mode 1 selects the strobe. Its coil number is stored as a word at 37–38 and it has no
  // switch-on threshold, so EPHHOn is not read and keeps its default. The strobe allows coils 1 to
  // 4.
  ParamImage image = filled(0x42);
  image[36] = 1;  // "Стробоскоп"
  image[37] = 3;
  image[38] = 0;
  OptionsAddModel model(image, kScaleLimit);
  EXPECT_EQ(model.values().EPHHName, 0);
  EXPECT_EQ(model.values().EPHHOff, 3);
  EXPECT_EQ(model.values().EPHHOn, 1700);  // not read
  EXPECT_FALSE(model.enabled(OptionsAddControl::EPHHOn));
  EXPECT_TRUE(model.enabled(OptionsAddControl::EPHHOff));
  EXPECT_EQ(model.ephhOffLabel(), "Вывод на катушку");
  EXPECT_EQ(model.limits(OptionsAddControl::EPHHOff), (ThresholdLimits{1, 4}));
  EXPECT_EQ(model.limits(OptionsAddControl::EPHHOn), (ThresholdLimits{0, 0}));

  model.setEPHHOff(4);
  model.store(image);
  // Storing the strobe writes the coil as 04 00 and leaves the switch-on bytes 39–40 as they were.
  EXPECT_EQ(image[36], 1);
  EXPECT_EQ(image[37], 4);
  EXPECT_EQ(image[38], 0);
  EXPECT_EQ(image[39], 0x42);
  EXPECT_EQ(image[40], 0x42);
}

TEST(OptionsAddThresholds, IdleValveByLoadAndTemperatureWriteOneByteEach) {
  // Load and temperature thresholds each take one byte, at 37 and 39, so bytes 38 and 40 keep the
  // fill; −5 is stored as 0xFB and reads back as −5.
  OptionsAddValues v;
  v.EPHHMode = true;
  v.EPHHName = 2;  // "Расход"
  v.EPHHOff = 5;
  v.EPHHOn = 7;
  ParamImage image = filled(0xC3);
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[36], 3);
  EXPECT_EQ(image[37], 5);
  EXPECT_EQ(image[38], 0xC3);
  EXPECT_EQ(image[39], 7);
  EXPECT_EQ(image[40], 0xC3);

  v.EPHHName = 3;  // "Температура"
  v.EPHHOff = -5;
  v.EPHHOn = 125;
  writeOptionsAdd(v, image);
  EXPECT_EQ(image[36], 4);
  EXPECT_EQ(image[37], 0xFB);
  EXPECT_EQ(image[39], 125);
  const auto back = readOptionsAdd(image);
  EXPECT_EQ(back.EPHHOff, -5);
  EXPECT_EQ(back.EPHHOn, 125);
}

TEST(OptionsAddSwitches, EachSwitchOwnsOneBitAndNothingElseMoves) {
  // For each fill pattern the test reads the values, turns all outputs off, flips every switch and
  // writes again. Only bytes 9 and 30 may change, and only by their switch masks; the three mode
  // bytes become 0 and every other byte keeps the fill. So each switch owns one bit, and no write
  // touches any other byte.
  for (const std::uint8_t fill : {0x00, 0xFF, 0xA5, 0x5A}) {
    ParamImage image = filled(fill);
    const auto v = readOptionsAdd(image);
    // Every output that opens as on is written back; keep them off for this check.
    OptionsAddValues off = v;
    off.EPHHMode = off.AUXMode = off.DH4Mode = false;
    for (const auto& sw : optionsAddSwitches()) {
      setSwitchValue(off, sw.sw, !switchValue(v, sw.sw));
    }
    ParamImage written = image;
    writeOptionsAdd(off, written);
    for (std::size_t i = 0; i < written.size(); ++i) {
      std::uint8_t expected = fill;
      if (i == 9) expected = static_cast<std::uint8_t>(fill ^ 0x15);   // bits 0, 2, 4
      if (i == 30) expected = static_cast<std::uint8_t>(fill ^ 0x2E);  // bits 1, 2, 3, 5
      if (i == 26 || i == 36 || i == 41) expected = 0;
      EXPECT_EQ(written[i], expected) << "byte " << i << " fill " << int(fill);
    }
  }
}

TEST(OptionsAddSwitches, BitsOfTheSpecification) {
  ParamImage image{};
  image[9] = 0x15;
  image[30] = 0x2E;
  const auto v = readOptionsAdd(image);
  EXPECT_TRUE(v.ManySpark);
  EXPECT_TRUE(v.StatSpark);
  EXPECT_TRUE(v.EndInverse);
  EXPECT_TRUE(v.EnableV);
  EXPECT_TRUE(v.InvertDUI);
  EXPECT_TRUE(v.InvertDNO);
  EXPECT_TRUE(v.Mode36_1);
  // The remaining bits, bit 1 of byte 9 and bit 0 of byte 30, are not read here: with only those
  // set, every value stays at its default.
  image[9] = 0x02;   // idle speed support belongs to the parameters window
  image[30] = 0x01;  // and the temperature sensor
  EXPECT_EQ(readOptionsAdd(image), OptionsAddValues{});
}

TEST(OutputModes, TwoPartModeBytes) {
  // Power and DH4 decode as index = (byte − 2) / 2 and flag = (byte − 2) % 2, and 0 means off. The
  // idle valve uses index = byte − 1. An index outside the panel's list decodes as −1: byte 10
  // gives DH4 index 4, but the DH4 list has 4 entries.
  EXPECT_EQ(decodeOutputMode(OutputPanel::Power, 0), (OutputMode{false, -1, 0}));
  EXPECT_EQ(decodeOutputMode(OutputPanel::Power, 2), (OutputMode{true, 0, 0}));
  EXPECT_EQ(decodeOutputMode(OutputPanel::Power, 11), (OutputMode{true, 4, 1}));
  EXPECT_EQ(decodeOutputMode(OutputPanel::Dh4, 9), (OutputMode{true, 3, 1}));
  // Outside the list: the list has no selection.
  EXPECT_EQ(decodeOutputMode(OutputPanel::Dh4, 10), (OutputMode{true, -1, 0}));
  EXPECT_EQ(decodeOutputMode(OutputPanel::Power, 12), (OutputMode{true, -1, 0}));
  EXPECT_EQ(decodeOutputMode(OutputPanel::Power, 1), (OutputMode{true, -1, 1}));
  EXPECT_EQ(encodeOutputMode(4, 1), 11);
  EXPECT_EQ(encodeOutputMode(2, 0), 6);
  EXPECT_EQ(decodeIdleValveMode(2), (OutputMode{true, 1, 0}));
  EXPECT_EQ(decodeIdleValveMode(6), (OutputMode{true, -1, 0}));
  EXPECT_EQ(encodeIdleValveMode(4), 5);
}

TEST(OutputModes, ModeOutsideTheListOpensWithNoSignalAndClosesByTheFormula) {
  // Idle mode 9 and DH4 mode 13 are on but name no listed signal, so no label or limits are
  // applied. Storing encodes the −1 index by the same formulas, which gives idle mode 0 (off) and
  // DH4 mode 1, and leaves byte 42 as it was.
  ParamImage image{};
  image[36] = 9;
  image[41] = 13;
  image[42] = 0x21;
  OptionsAddModel model(image, kScaleLimit);
  EXPECT_TRUE(model.values().EPHHMode);
  EXPECT_EQ(model.values().EPHHName, -1);
  EXPECT_EQ(model.ephhOffLabel(), "Порог выключения ");
  EXPECT_FALSE(model.limits(OptionsAddControl::EPHHOff).has_value());
  EXPECT_EQ(model.values().DH4Name, -1);
  EXPECT_EQ(model.values().DH4Active, 1);
  model.store(image);
  EXPECT_EQ(image[36], 0);  // −1 + 1
  EXPECT_EQ(image[41], 1);  // −1 × 2 + 1 + 2
  EXPECT_EQ(image[42], 0x21);
}

TEST(OutputSignals, ListsInTheirOrder) {
  using S = OutputSignal;
  // The idle valve list runs from Strobe at 0 to Voltage at 4, and the power list ends with Ebn at
  // 4. The DH4 list has four entries, so both 4 and −1 fall outside it.
  EXPECT_EQ(outputSignalAt(OutputPanel::IdleValve, 0), S::Strobe);
  EXPECT_EQ(outputSignalAt(OutputPanel::IdleValve, 4), S::Voltage);
  EXPECT_EQ(outputSignalAt(OutputPanel::Power, 2), S::Rpm);
  EXPECT_EQ(outputSignalAt(OutputPanel::Power, 4), S::Ebn);
  EXPECT_EQ(outputSignalAt(OutputPanel::Dh4, 4), std::nullopt);
  EXPECT_EQ(outputSignalAt(OutputPanel::Dh4, -1), std::nullopt);
  EXPECT_EQ(outputSignals(OutputPanel::Dh4).size(), 4u);
  EXPECT_EQ(outputSignalName(S::Ebn), "ЭБН");
  EXPECT_EQ(outputSignalName(S::Load), "Расход");
}

TEST(OutputSignals, LimitsSetByEachSignal) {
  using S = OutputSignal;
  // The upper speed limit is the tachometer scale limit passed in, so a call with 19531 or 5580
  // moves only the top of the range. Ebn has no threshold and so has no limits.
  EXPECT_EQ(idleValveOffLimits(S::Strobe, kScaleLimit), (ThresholdLimits{1, 4}));
  EXPECT_EQ(idleValveOnLimits(S::Strobe, kScaleLimit), (ThresholdLimits{0, 0}));
  EXPECT_EQ(idleValveOffLimits(S::Rpm, kScaleLimit), (ThresholdLimits{400, 6510}));
  EXPECT_EQ(idleValveOnLimits(S::Rpm, 19531), (ThresholdLimits{400, 19531}));
  EXPECT_EQ(outputThresholdLimits(S::Rpm, 5580), (ThresholdLimits{400, 5580}));
  EXPECT_EQ(outputThresholdLimits(S::Load, kScaleLimit), (ThresholdLimits{1, 16}));
  EXPECT_EQ(outputThresholdLimits(S::Temperature, kScaleLimit), (ThresholdLimits{-40, 125}));
  EXPECT_EQ(outputThresholdLimits(S::Voltage, kScaleLimit), (ThresholdLimits{2, 15}));
  EXPECT_EQ(outputThresholdLimits(S::Ebn, kScaleLimit), std::nullopt);
  EXPECT_EQ(idleValveOffLabel(S::Strobe), "Вывод на катушку");
  EXPECT_EQ(idleValveOffLabel(S::Load), "Порог отключения");
}

TEST(OutputSignals, ATypedThresholdCroppedToItsSignalsLimitsNamesTheRange) {
  struct Case {
    double typed;
    ThresholdLimits limits;
    const char* note;
  };
  // An out-of-range value gives a note naming the typed value, the range and the value taken; a
  // value inside the range, endpoints included, gives an empty note.
  const Case cases[] = {
      {-50, {-40, 125}, "-50 вне пределов (от -40 до 125): взято -40"},  // "Температура"
      {200, {-40, 125}, "200 вне пределов (от -40 до 125): взято 125"},
      {30, {2, 15}, "30 вне пределов (от 2 до 15): взято 15"},                  // "Напряжение"
      {9000, {400, 6510}, "9000 вне пределов (от 400 до 6510): взято 6510"},  // "Обороты"
      {0, {1, 16}, "0 вне пределов (от 1 до 16): взято 1"},                     // "Расход"
      {16, {1, 16}, ""},  // within the limits: nothing to say
      {-40, {-40, 125}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(thresholdInputNote(c.typed, c.limits), c.note) << c.typed;
}

TEST(OutputSignals, AnEngineSpeedThresholdSaysWhatItsPeriodCodeGivesBack) {
  using S = OutputSignal;
  struct Case {
    double typed;
    std::optional<OutputSignal> signal;
    const char* note;
  };
  const ThresholdLimits rpm{400, 6510};
  // A speed threshold travels as a period code: 6200 → 1612.9 → 1612 → 10,000,000 / 1612 = 6203.5
  // → 6203, so the note names the speed that comes back. 1700 → 5882 → 1700 and 6510 → 1536 →
  // 6510.4 → 6510 come back unchanged and give no note.
  const Case cases[] = {
      {6200, S::Rpm, "будет 6203 об/мин: блок хранит период"},
      {6500, S::Rpm, "будет 6501 об/мин: блок хранит период"},
      {1700, S::Rpm, ""},  // 10 000 000 / 5882 comes back as 1700
      {9000, S::Rpm, "9000 вне пределов (от 400 до 6510): взято 6510"},  // 6510 comes back whole
      {6200, S::Load, ""},  // only the engine speed travels as a period
      {6200, std::nullopt, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(thresholdInputNote(c.typed, rpm, c.signal), c.note) << c.typed;
}

TEST(OptionsAddEnabling, BoxesEnableTheirPanelsWithTwoExceptions) {
  using C = OptionsAddControl;
  OptionsAddValues v;
  // Each control follows its output's box, with two exceptions: the strobe disables the switch-on
  // threshold, and Ebn disables the power threshold while keeping its switch-off choice.
  for (const auto c : {C::EPHHName, C::EPHHOn, C::EPHHOff, C::AUXName, C::AUXData, C::AUXActive, C::DH4Name,
                       C::DH4Data, C::DH4Active}) {
    EXPECT_FALSE(optionsAddEnabled(v, c));
  }
  v.EPHHMode = v.AUXMode = v.DH4Mode = true;
  for (const auto c : {C::EPHHName, C::EPHHOn, C::EPHHOff, C::AUXName, C::AUXData, C::AUXActive, C::DH4Name,
                       C::DH4Data, C::DH4Active}) {
    EXPECT_TRUE(optionsAddEnabled(v, c));
  }
  v.EPHHName = 0;  // "Стробоскоп"
  v.AUXName = 4;   // "ЭБН"
  EXPECT_FALSE(optionsAddEnabled(v, C::EPHHOn));
  EXPECT_TRUE(optionsAddEnabled(v, C::EPHHOff));
  EXPECT_FALSE(optionsAddEnabled(v, C::AUXData));
  EXPECT_TRUE(optionsAddEnabled(v, C::AUXActive));
}

TEST(OptionsAddModel, LabelAndLimitsFollowTheAppliedSignal) {
  OptionsAddModel model(ParamImage{}, kScaleLimit);
  EXPECT_EQ(model.ephhOffLabel(), "Порог выключения ");
  EXPECT_FALSE(model.limits(OptionsAddControl::EPHHOff).has_value());
  EXPECT_FALSE(model.enabled(OptionsAddControl::EPHHName));

  model.setEPHHMode(true);  // applies "Обороты", the list's current entry
  EXPECT_EQ(model.ephhOffLabel(), "Порог отключения");
  EXPECT_EQ(model.limits(OptionsAddControl::EPHHOff), (ThresholdLimits{400, 6510}));
  EXPECT_TRUE(model.enabled(OptionsAddControl::EPHHOn));

  model.setEPHHName(0);
  EXPECT_EQ(model.ephhOffLabel(), "Вывод на катушку");
  EXPECT_EQ(model.values().EPHHOff, 4);    // cropped to the coils 1..4
  EXPECT_EQ(model.values().EPHHOn, 1700);  // "Стробоскоп" stores no switch-on threshold
  EXPECT_FALSE(model.enabled(OptionsAddControl::EPHHOn));

  model.setEPHHMode(false);  // the label stays as the last signal left it
  EXPECT_EQ(model.ephhOffLabel(), "Вывод на катушку");
  EXPECT_FALSE(model.enabled(OptionsAddControl::EPHHOff));
}

TEST(OptionsAddModel, EbnKeepsTheLimitsThePowerThresholdHad) {
  // Ebn has no limits of its own, so the power threshold keeps the limits of the previous signal;
  // it is disabled instead.
  OptionsAddModel model(ParamImage{}, kScaleLimit);
  model.setAUXMode(true);  // "Расход"
  EXPECT_EQ(model.limits(OptionsAddControl::AUXData), (ThresholdLimits{1, 16}));
  model.setAUXName(4);
  EXPECT_EQ(model.limits(OptionsAddControl::AUXData), (ThresholdLimits{1, 16}));
  EXPECT_FALSE(model.enabled(OptionsAddControl::AUXData));
  model.setDH4Mode(true);
  model.setDH4Name(2);
  EXPECT_EQ(model.limits(OptionsAddControl::DH4Data), (ThresholdLimits{400, 6510}));
}

TEST(OptionsAddModel, OpeningAppliesTheSignalOfEveryOutputThatIsOn) {
  // Opening applies the signal of each output that is on: temperature limits for the idle valve
  // and power thresholds, voltage limits for DH4. Mode 5 decodes with the switch-off flag set, so
  // AUXActive is 1.
  ParamImage image{};
  image[36] = 4;  // "Температура"
  image[26] = 5;  // "Температура", "Отключить"
  image[41] = 8;  // "Напряжение", "Включить"
  OptionsAddModel model(image, kScaleLimit);
  EXPECT_EQ(model.limits(OptionsAddControl::EPHHOn), (ThresholdLimits{-40, 125}));
  EXPECT_EQ(model.limits(OptionsAddControl::AUXData), (ThresholdLimits{-40, 125}));
  EXPECT_EQ(model.limits(OptionsAddControl::DH4Data), (ThresholdLimits{2, 15}));
  EXPECT_EQ(model.values().AUXActive, 1);
}

TEST(OptionsAddModel, EditsReachTheImageOnClosing) {
  // The switch edits land in bytes 9 and 30. DH4 voltage with switch-off gives mode 3 × 2 + 1 + 2
  // = 9, and 12 V is stored as 120.
  ParamImage image{};
  OptionsAddModel model(image, kScaleLimit);
  model.setSwitch(OptionsAddSwitch::Mode36_1, true);
  model.setSwitch(OptionsAddSwitch::ManySpark, true);
  model.setDH4Mode(true);
  model.setDH4Name(3);
  model.setDH4Active(1);
  model.setDH4Data(12);
  model.store(image);
  EXPECT_EQ(image[9], 0x01);
  EXPECT_EQ(image[30], 0x20);
  EXPECT_EQ(image[41], 9);
  EXPECT_EQ(image[42], 120);
}

}  // namespace
}  // namespace zelt
