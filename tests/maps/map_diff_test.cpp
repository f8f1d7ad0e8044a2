/*
 * Tests how two calibration sets and two parameter images are compared, and how curves are copied
 * from another set. diffCalibrationSets walks the 68 curves in use, each with its own point count,
 * and lists every differing point in characteristic, curve and point order. Each entry gives the
 * grid X value and both sides' values. diffParamImages decodes known fields by caption and lists
 * other bytes as "Байт N". takePoint, takeCurve and takeCharacteristic copy one point, one curve
 * or a whole characteristic, and an index out of range changes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "maps/map_diff.h"

namespace zelt {
namespace {

TEST(DiffCalibrationSets, EqualSetsGiveNothing) {
  CalibrationSet a;
  a.setValue(0, 0, 20);
  a.setValue(100, 0, 5);  // beyond the 68 curves in use: not compared
  CalibrationSet b;
  b.setValue(0, 0, 20);
  EXPECT_TRUE(diffCalibrationSets(a, b).empty());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN on both sides counts as equal.
  a.setValue(3, 3, nan);
  b.setValue(3, 3, nan);
  EXPECT_TRUE(diffCalibrationSets(a, b).empty());
}

TEST(DiffCalibrationSets, NamesEachPointByCharacteristicCurveAndAxisInOrder) {
  CalibrationSet a;
  CalibrationSet b;
  // slotOf(c, n) is 16·c + n − 1 (see the check near the end), so this is slot 31.
  b.setValue(CalibrationSet::slotOf(1, 16), 26, 12.5);  // "Газ 1", curve 16, the last point
  b.setValue(CalibrationSet::slotOf(0, 5), 8, 21);      // "Бензин 1", curve 5, 1221 rpm
  a.setValue(kStartSlot, 17, 3);                        // "Пусковая", 2500 rpm
  b.setValue(kTemperatureSlot, 0, -4);                  // "Температура", −30 °C
  b.setValue(kDwellSlot, 15, 2);                        // "Накопление", 20 000 mV
  b.setValue(kDwellSlot, 16, 2);                        // beyond dwell's 16 points: not compared

  // Each entry is {characteristic, curve, point, grid X, ours, theirs}, in that order.
  const std::vector<CurvePointDifference> expected = {
      {0, 5, 8, 1221, 0, 21}, {1, 16, 26, 19531, 0, 12.5}, {4, 0, 17, 2500, 3, 0},
      {6, 0, 0, -30, 0, -4},  {7, 0, 15, 20000, 0, 2},
  };
  EXPECT_EQ(diffCalibrationSets(a, b), expected);
}

TEST(DiffParamImages, FieldsByTheirCaptionsWithDecodedValues) {
  ParamImage a{};
  ParamImage b{};
  a[0] = 4;
  b[0] = 6;     // cylinders
  // 0xFB read as a signed byte is −5, and −5 half-degrees is −2.5°.
  b[2] = 0xFB;  // octane −2.5°
  // Bytes 6 and 7 form one little-endian value: 0x069E is 1694 and 0x0301 is 769.
  a[6] = 0x9E;  // 1694: 5900 rpm
  a[7] = 0x06;
  b[6] = 0x01;  // 769: 13000 rpm
  b[7] = 0x03;
  b[9] = 0x02;   // idle speed support
  // The bit is inverted, so a set bit means the option is off and shows as 1 → 0.
  b[1] = 0x01;   // "Внеш. №1" cleared (bit 0 set)
  b[10] = 0x77;  // the controller's own byte
  b[30] = 0x40;  // a sensor flag bit nobody reads
  // Entries follow the byte order of the fields, and captions are replaced by "Байт N" for bytes
  // without a decoded field.
  const std::vector<ParamFieldDifference> expected = {
      {"Количество цилиндров", 4, 6},
      {"Внеш. №1", 1, 0},
      {"Октан корректор", 0, -2.5},
      {"Максимальные обороты", 5903, 13003},
      {"Поддержка оборотов XX", 0, 1},
      {"Байт 10", 0, 0x77},
      {"Байт 30", 0, 0x40},
  };
  EXPECT_EQ(diffParamImages(a, b), expected);
  EXPECT_TRUE(diffParamImages(a, a).empty());
}

TEST(DiffParamImages, PressureSensorOffsetsReadRelativeToTheInitialVoltage) {
  ParamImage a{};
  ParamImage b{};
  // DADNU 921 (4.497 V) in both; offset №1 −614 in b only.
  for (ParamImage* image : {&a, &b}) {
    (*image)[20] = 0x99;
    (*image)[21] = 0x03;
  }
  // The offset is stored as a little-endian 16-bit two's-complement value at bytes 24–25.
  b[24] = static_cast<std::uint8_t>(-614 & 0xFF);
  b[25] = static_cast<std::uint8_t>((-614 >> 8) & 0xFF);
  const auto got = diffParamImages(a, b);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].caption, "Напряжение расхода №1 ДАД");
  // Their side is 921 − 614 = 307 counts at 5 V per 1024, and the shared base voltage is not
  // reported as a difference.
  EXPECT_DOUBLE_EQ(got[0].ours, 921 * 5.0 / 1024);
  EXPECT_DOUBLE_EQ(got[0].theirs, 307 * 5.0 / 1024);
}

TEST(TakeFromOther, PointCurveAndCharacteristic) {
  CalibrationSet other;
  // Every point of the 68 slots gets a nonzero value, so untouched points in ours always differ.
  for (int s = 0; s < 68; ++s)
    for (int p = 0; p < kPointCount; ++p) other.setValue(s, p, 1 + s + p * 0.5);

  CalibrationSet ours;
  takePoint(ours, other, 0, 5, 8);
  // 64 load curves of 27 points, two curves of 18 and two of 16 all differ, except the one point
  // just taken.
  ASSERT_EQ(diffCalibrationSets(ours, other).size(), 64U * 27 + 2 * 18 + 2 * 16 - 1);
  EXPECT_EQ(ours.value(4, 8), other.value(4, 8));
  EXPECT_EQ(ours.value(4, 7), 0.0);

  // Characteristic 4 has a single curve, so curve 1 is its only slot.
  takeCurve(ours, other, 4, 1);  // "Пусковая"
  EXPECT_EQ(ours.value(kStartSlot, 10), other.value(kStartSlot, 10));
  takeCharacteristic(ours, other, 2);
  // Characteristic 2 covers slots 32 to 47.
  for (int n = 1; n <= 16; ++n)
    EXPECT_EQ(ours.value(CalibrationSet::slotOf(2, n), 26), other.value(32 + n - 1, 26));
  EXPECT_EQ(ours.value(CalibrationSet::slotOf(3, 1), 0), 0.0);

  CalibrationSet untouched = ours;
  // Load curve 17 and characteristic 9 are outside their ranges, so both calls leave ours
  // unchanged.
  takePoint(ours, other, 0, 17, 0);  // no such load curve
  takePoint(ours, other, 9, 1, 0);   // no such characteristic
  EXPECT_EQ(ours, untouched);
}

}  // namespace
}  // namespace zelt
