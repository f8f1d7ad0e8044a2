/*
 * Checks how CalibrationSet turns its values into byte images and back: half-degree bytes in
 * 32-byte main-table records, four short tables with their own lengths and signedness, and a curve
 * array of little-endian doubles. Each test fills a set with setValue, builds an image and checks
 * chosen bytes. It then applies the image to a fresh set to see what survives the round trip.
 */
#include <gtest/gtest.h>

#include "maps/calibration_set.h"

namespace zelt {
namespace {

TEST(HalfDegreeEncoding, TruncatesTowardZeroAndKeepsTheLowByte) {
  struct Case {
    double value;
    std::uint8_t byte;
  };
  // Encoding doubles the value, truncates toward zero and keeps the low byte. For example, −10.7
  // gives −21, which is 0xEB, and 130 gives 260, whose low byte is 4.
  const Case cases[] = {{37.75, 75}, {12.7, 25}, {-10.7, 0xEB}, {-3.0, 0xFA}, {130.0, 4}, {0.0, 0}, {-0.3, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(encodeHalfDegrees(c.value), c.byte) << c.value;
  }
  // Decoding halves the byte, read either unsigned (0xFA is 250, so 125) or signed (0xFA is −6, so
  // −3).
  EXPECT_DOUBLE_EQ(decodeHalfDegrees(0xFA, false), 125.0);
  EXPECT_DOUBLE_EQ(decodeHalfDegrees(0xFA, true), -3.0);
  EXPECT_DOUBLE_EQ(decodeHalfDegrees(0xEB, true), -10.5);
}

TEST(MainTableImage, RecordsOf32BytesWithZeroTailsAndAll27Positions) {
  CalibrationSet set;
  set.setValue(0, 0, 10.0);
  set.setValue(0, 26, 12.7);
  set.setValue(63, 5, 30.5);
  const auto image = set.buildMainTableImage();
  EXPECT_EQ(image[0], 20);
  EXPECT_EQ(image[26], 25);
  for (int k = 27; k < 32; ++k) {
    EXPECT_EQ(image[static_cast<std::size_t>(k)], 0);
  }
  // Slot s, position p sits at byte 32 × s + p, and 30.5 encodes as 61.
  EXPECT_EQ(image[32 * 63 + 5], 61);

  MainTableImage incoming = image;
  incoming[27] = 0x55;  // tail bytes never reach the set
  CalibrationSet other;
  other.applyMainTableImage(incoming);
  // 12.7 went out as 25 and comes back as 12.5, so a round trip keeps only half-degree steps.
  EXPECT_DOUBLE_EQ(other.value(0, 26), 12.5);
  EXPECT_DOUBLE_EQ(other.value(63, 5), 30.5);
}

TEST(ShortTables, OddNumberingAndSignedness) {
  CalibrationSet set;
  set.setValue(kTemperatureSlot, 0, -3.0);
  set.setValue(kDwellSlot, 0, 17.0);
  set.setValue(kStartSlot, 17, 5.5);
  // buildShortTable numbers its tables from 1, while ShortTables indexes them from 0. Table 4
  // holds the temperature slot as a signed byte, so −3 becomes 0xFA.
  EXPECT_EQ(set.buildShortTable(4)[0], 0xFA);
  EXPECT_EQ(set.buildShortTable(3)[0], 34);
  EXPECT_EQ(set.buildShortTable(1)[17], 11);
  EXPECT_EQ(shortTableWriteLength(1), 18u);
  EXPECT_EQ(shortTableWriteLength(2), 18u);
  EXPECT_EQ(shortTableWriteLength(3), 16u);
  EXPECT_EQ(shortTableWriteLength(4), 16u);

  ShortTables tables{};
  tables[0][0] = 0xFA;  // table 1, start curve, signed
  tables[1][0] = 0xFA;  // table 2, idle curve, unsigned
  tables[2][0] = 0xFA;  // table 3, dwell curve, unsigned
  tables[3][0] = 0xFA;  // table 4, temperature curve, signed
  CalibrationSet read;
  read.setValue(kIdleSlot, 18, 7.0);
  read.applyShortTables(tables);
  EXPECT_DOUBLE_EQ(read.value(kStartSlot, 0), -3.0);
  EXPECT_DOUBLE_EQ(read.value(kIdleSlot, 0), 125.0);
  EXPECT_DOUBLE_EQ(read.value(kDwellSlot, 0), 125.0);
  EXPECT_DOUBLE_EQ(read.value(kTemperatureSlot, 0), -3.0);
  EXPECT_DOUBLE_EQ(read.value(kIdleSlot, 18), 7.0);  // positions 18..26 never travel
}

TEST(CalibrationSetBounds, OutOfRangeAccessIsIgnored) {
  CalibrationSet set;
  set.setValue(209, 0, 1.0);
  set.setValue(-1, 0, 1.0);
  set.setValue(0, 27, 1.0);
  EXPECT_EQ(set, CalibrationSet{});
  EXPECT_DOUBLE_EQ(set.value(500, 3), 0.0);
  EXPECT_EQ(CalibrationSet::slotOf(1, 16), 31);
  EXPECT_EQ(CalibrationSet::slotOf(6, 1), kTemperatureSlot);
}

}  // namespace
}  // namespace zelt

namespace zelt {
namespace {

TEST(CurveArrayImage, LittleEndianDoublesInSlotOrder) {
  CalibrationSet set;
  set.setValue(0, 0, 1.0);     // 3F F0 00 00 00 00 00 00, low byte first
  set.setValue(1, 1, -2.5);    // C0 04 00 00 00 00 00 00
  set.setValue(208, 26, 0.5);  // 3F E0 ...
  const Bytes image = set.curveArrayImage();
  // 209 slots × 27 positions × 8 bytes is 45144. Each slot spans 216 bytes, so slot 1, position 1
  // starts at byte 224.
  ASSERT_EQ(image.size(), 45144u);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  const std::size_t at = 216 + 8;
  EXPECT_EQ(Bytes(image.begin() + at, image.begin() + at + 8), (Bytes{0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
  EXPECT_EQ(image[45143], 0x3F);
  EXPECT_EQ(image[45142], 0xE0);

  CalibrationSet back;
  ASSERT_TRUE(back.setFromCurveArrayImage(image));
  EXPECT_EQ(back, set);
  EXPECT_FALSE(back.setFromCurveArrayImage(std::span(image).first(100)));
  EXPECT_EQ(back, set);
}

}  // namespace
}  // namespace zelt
