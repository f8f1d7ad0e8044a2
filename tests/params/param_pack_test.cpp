/*
 * Tests how a parameter image of 64 bytes converts to and from ParamValues. PackEEPROM writes a
 * fixed set of bytes and a few single bits from the values. UnPackEEPROM reads the image back into
 * the values. applyStartupDefaults and the applyExt* helpers edit image bytes directly, without
 * going through the values. The tests cover which bytes pack owns, which bytes survive a round
 * trip, and how fields are scaled, truncated, signed and stored as period codes. They also check
 * the limits and defaults of the field table.
 */
#include <gtest/gtest.h>

#include <set>

#include "params/param_pack.h"

namespace zelt {
namespace {

// Every byte is set to the same value, so a test can see exactly which bytes a later call changed.
ParamImage filled(std::uint8_t value) {
  ParamImage image;
  image.fill(value);
  return image;
}

// Bytes that pack writes in full .
const std::set<std::size_t> kPackedBytes = {0,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 16, 17, 18,
                                            19, 20, 21, 22, 23, 24, 25, 29, 32, 33, 34, 35, 44, 45, 46, 47};

// Words are little-endian: bytes 37..38 hold 5882 and bytes 39..40 hold 5263. The 0xA5 fill in
// every other byte proves that the defaults touch only these five bytes.
TEST(StartupDefaults, WriteFourFieldsAndNothingElse) {
  ParamImage image = filled(0xA5);
  applyStartupDefaults(image);
  for (std::size_t i = 0; i < image.size(); ++i) {
    switch (i) {
      case 1: EXPECT_EQ(image[i], 3); break;
      case 36: EXPECT_EQ(image[i], 2); break;
      case 37: EXPECT_EQ(image[i], 0xFA); break;  // 5882 = 0x16FA
      case 38: EXPECT_EQ(image[i], 0x16); break;
      case 39: EXPECT_EQ(image[i], 0x8F); break;  // 5263 = 0x148F
      case 40: EXPECT_EQ(image[i], 0x14); break;
      default: EXPECT_EQ(image[i], 0xA5) << "byte " << i;
    }
  }
}

// Speeds are stored as period codes of 10 000 000 / rpm, truncated. For example, 850 rpm gives
// 11764 = 0x2DF4 and 5900 rpm gives 1694 = 0x069E. Byte 3 is in half degrees, so 40 means 20°.
TEST(PackEEPROM, DesignValuesGiveTheseBytes) {
  ParamImage image{};
  PackEEPROM(ParamValues{}, image);
  const ParamImage expected = {
      4,    0,    0, 40,  0xF4, 0x2D, 0x9E, 0x06,  // 0..7: 4 cylinders, Oktan 0, 20°, 850 rpm, 5900 rpm
      0,    0,    0, 132, 66,   0,    0,    0,     // 8..15
      0,    0,    0, 0,   0x99, 0x03, 0x9A, 0xFF,  // 16..23: DADNU 921, №16 −102
      0x9A, 0xFD, 0, 0,   0,    0,    0,    0,     // 24..31: №1 −614
      0,    0,    0, 0,   0,    0,    0,    0,     // 32..39
      0,    0,    0, 0,   0,    0,    0,    0,     // 40..47: buzzer by speed off, so 0
      0,    0,    0, 0,   0,    0,    0,    0,     // 48..55
      0,    0,    0, 0,   0,    0,    0,    0,     // 56..63
  };
  EXPECT_EQ(image, expected);
}

// Outside kPackedBytes, pack may change only bit 1 of byte 9 (RPMHHOn) and bit 0 of bytes 30 and
// 31 (EnableDT, Digital_DT). Each run uses four fills and both flag states.
TEST(PackEEPROM, LeavesEveryByteAndBitItDoesNotOwn) {
  for (const std::uint8_t fill : {0x00, 0xFF, 0xA5, 0x5A}) {
    for (const bool on : {false, true}) {
      ParamValues values;
      values.RPMHHOn = on;
      values.EnableDT = on;
      values.Digital_DT = on;
      values.Ext2Check = on;  // the external switching never reaches byte 1 through pack
      values.Ext1Group = on ? 1 : 0;
      ParamImage image = filled(fill);
      PackEEPROM(values, image);
      for (std::size_t i = 0; i < image.size(); ++i) {
        if (kPackedBytes.count(i) != 0) continue;
        std::uint8_t expected = fill;
        // For example, fill 0xFF with on false expects 0xFD, and fill 0x00 with on true expects
        // 0x02.
        if (i == 9) expected = static_cast<std::uint8_t>((fill & ~0x02) | (on ? 0x02 : 0));
        if (i == 30 || i == 31) expected = static_cast<std::uint8_t>((fill & ~0x01) | (on ? 0x01 : 0));
        EXPECT_EQ(image[i], expected) << "byte " << i << " fill " << int(fill) << " on " << on;
      }
    }
  }
}

// The value i*37+11, taken mod 256, gives every byte a distinct pattern. The bytes checked after
// unpack then pack are ones that pack never writes in full.
TEST(PackEEPROM, ControllerBytesReceivedGoBackByteForByte) {
  ParamImage image;
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const ParamImage received = image;
  ParamValues values;
  UnPackEEPROM(image, values);
  PackEEPROM(values, image);
  EXPECT_EQ(image[10], received[10]);
  for (std::size_t i = 48; i < 64; ++i) EXPECT_EQ(image[i], received[i]) << i;
  for (std::size_t i = 26; i <= 28; ++i) EXPECT_EQ(image[i], received[i]) << i;
  for (std::size_t i = 36; i <= 43; ++i) EXPECT_EQ(image[i], received[i]) << i;
  EXPECT_EQ(image[1], received[1]);
}

// The values start away from their defaults, which shows which fields unpack overwrites from
// zeros. A period code of 0 reads as 10 000 000 rpm. A zero buzzer value reads as off.
TEST(UnPackEEPROM, AllZeroImage) {
  ParamValues values;
  values.CylCount = 6;
  values.BuzzRPM = true;
  values.BuzzRPMValue = 3000;
  values.BuzzTemp = true;
  values.BuzzTempValue = 90;
  UnPackEEPROM(ParamImage{}, values);
  EXPECT_EQ(values.CylCount, 6);  // 0 matches no entry
  EXPECT_EQ(values.RPMHH, 10'000'000);
  EXPECT_EQ(values.MaxRPM, 10'000'000);
  EXPECT_FALSE(values.BuzzTemp);
  EXPECT_FALSE(values.BuzzNapr);
  EXPECT_FALSE(values.BuzzRPM);
  EXPECT_EQ(values.BuzzRPMValue, 400);
  EXPECT_EQ(values.BuzzTempValue, 0);
  EXPECT_EQ(values.BuzzNaprValue, 0);
  EXPECT_EQ(values.Oktan, 0);
  EXPECT_EQ(values.MaxUOZHH, 0);
  EXPECT_EQ(values.DADNU, 0);
  EXPECT_EQ(values.DADOffset1, 0);
  EXPECT_EQ(values.DADOffset16, 0);
  EXPECT_FALSE(values.RPMHHOn);
  EXPECT_FALSE(values.EnableDT);
  EXPECT_FALSE(values.Digital_DT);
  // Bits 0 and 1 of byte 1 clear: both external inputs in use.
  EXPECT_TRUE(values.Ext2Check);
  EXPECT_TRUE(values.Ext1Check);
  EXPECT_EQ(values.Ext2Group, 0);
  EXPECT_EQ(values.Ext1Group, 0);
}

// The fixed part of the layout fills the first 48 bytes, and the rest stay zero.
TEST(UnPackEEPROM, ReadsEveryFieldOfAControllerImage) {
  ParamImage image{};
  const std::uint8_t bytes[] = {
      6,    0x13, 0xFB, 50,
      0xF4, 0x2D, 0x02, 0x03,  // 0..7: 6 cyl, bits 0,1,4; −2.5°; 25°; 850; 0x0302 = 770
      2,    0x02, 0x77, 60,
      33,   0xFD, 0xF6, 0xE2,  // 8..15: 2 s; idle support; [10]; 60; 33; −3; −5°; −30 °C
      0x00, 0x02, 0x00, 0x01,
      0x99, 0x03, 0x9A, 0xFF,  // 16..23: 512, 256, 921, −102
      0x9A, 0xFD, 0,    0,
      0,    0xF4, 0x01, 0x01,  // 24..31: −614; 29: −12; 30: DT on; 31: digital
      0xFF, 0x03, 0x10, 0x00,
      0,    0,    0,    0,  // 32..39: Debug1 1023, Debug2 16
      0,    0,    0,    0,
      95,   0xD0, 0x07, 135,  // 40..47: 95 °C; 2000 = 5000 rpm; 13.5 V
  };
  std::copy(std::begin(bytes), std::end(bytes), image.begin());
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_EQ(v.CylCount, 6);
  // 0xFB is −5 in half degrees, which gives −2.5°.
  EXPECT_DOUBLE_EQ(v.Oktan, -2.5);
  EXPECT_DOUBLE_EQ(v.MaxUOZHH, 25);
  EXPECT_EQ(v.RPMHH, 850);
  EXPECT_EQ(v.MaxRPM, 12987);  // 10 000 000 / 770
  EXPECT_EQ(v.EPHHDelay, 2);
  EXPECT_TRUE(v.RPMHHOn);
  EXPECT_EQ(v.DPKVTotal, 60);
  EXPECT_EQ(v.DPKVDNOVMT, 33);
  EXPECT_EQ(v.DPKVCorrection, -3);
  EXPECT_DOUBLE_EQ(v.DHCorrection, -5);
  EXPECT_EQ(v.DTHHon, -30);
  EXPECT_DOUBLE_EQ(v.DTColdLevel, 2.5);
  EXPECT_DOUBLE_EQ(v.DTHotLevel, 1.25);
  // Pressure words are in steps of 5/1024 V: 921 × 0.0048828125 = 4.4970703125.
  EXPECT_DOUBLE_EQ(v.DADNU, 4.4970703125);
  // The offsets are signed differences from DADNU in the same steps: 921 − 102 = 819 steps, which
  // is 3.9990234375 V.
  EXPECT_DOUBLE_EQ(v.DADOffset16, 3.9990234375);
  EXPECT_DOUBLE_EQ(v.DADOffset1, 1.4990234375);
  // Byte 29 is a signed byte in tenths of a volt: 0xF4 = −12, which gives −1.2.
  EXPECT_NEAR(v.CalibrVolt, -1.2, 1e-12);
  EXPECT_TRUE(v.EnableDT);
  EXPECT_TRUE(v.Digital_DT);
  EXPECT_EQ(v.Debug1, 1023);
  EXPECT_EQ(v.Debug2, 16);
  EXPECT_TRUE(v.BuzzTemp);
  EXPECT_EQ(v.BuzzTempValue, 95);
  EXPECT_TRUE(v.BuzzRPM);
  EXPECT_EQ(v.BuzzRPMValue, 5000);
  EXPECT_TRUE(v.BuzzNapr);
  EXPECT_DOUBLE_EQ(v.BuzzNaprValue, 13.5);
  // Byte 1 = 0x13: inputs №1 and №2 not used, fixed "Газ", "Кривая 1".
  EXPECT_FALSE(v.Ext2Check);
  // Bit 4 of byte 1 gives Ext2Group, and bit 5 gives Ext1Group.
  EXPECT_EQ(v.Ext2Group, 1);
  EXPECT_FALSE(v.Ext1Check);
  EXPECT_EQ(v.Ext1Group, 0);

  // And back: these codes and steps survive the round trip byte for byte (770 reads as 12987 rpm,
  // which packs as 770 again).
  ParamImage again = image;
  PackEEPROM(v, again);
  EXPECT_EQ(again, image);
}

// Bit 0 of byte 31 is read on its own, whatever byte 30 holds.
TEST(UnPackEEPROM, DigitalSensorBitIsReadAfterTheSensorSwitch) {
  ParamImage image{};
  image[31] = 0x01;  // "Цифровой" without "Включить ДТ"
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_FALSE(v.EnableDT);
  EXPECT_TRUE(v.Digital_DT);
}

TEST(PackEEPROM, TruncationExamplesOfTheSpecification) {
  ParamValues v;
  v.DADNU = 4.5;
  v.DADOffset1 = 1.5;
  v.DADOffset16 = 4;
  v.CalibrVolt = 1.25;
  v.EPHHDelay = 1.9;
  v.DHCorrection = -2.5;
  ParamImage image{};
  PackEEPROM(v, image);
  EXPECT_EQ(image[20], 0x99);  // 921
  EXPECT_EQ(image[21], 0x03);
  EXPECT_EQ(image[24], 0x9A);  // −614
  EXPECT_EQ(image[25], 0xFD);
  EXPECT_EQ(image[22], 0x9A);  // −102
  EXPECT_EQ(image[23], 0xFF);
  EXPECT_EQ(image[29], 12);
  EXPECT_EQ(image[8], 1);
  EXPECT_EQ(image[14], 0xFB);  // −5

  ParamValues back;
  UnPackEEPROM(image, back);
  EXPECT_DOUBLE_EQ(back.DADNU, 4.4970703125);
  EXPECT_DOUBLE_EQ(back.DADOffset1, 1.4990234375);
  EXPECT_DOUBLE_EQ(back.DADOffset16, 3.9990234375);
  EXPECT_NEAR(back.CalibrVolt, 1.2, 1e-12);
  EXPECT_EQ(back.EPHHDelay, 1);
  EXPECT_DOUBLE_EQ(back.DHCorrection, -2.5);

  // Packed again, the values read back give the same bytes.
  ParamImage again = image;
  PackEEPROM(back, again);
  EXPECT_EQ(again, image);
}

// DADNU 2.0 V is 409.6 steps, stored as 409. The offsets follow that DADNU: (1.5 − 2.0) × 204.8 =
// −102.4, stored as −102, and (4.5 − 2.0) × 204.8 = 512.
TEST(PackEEPROM, PressureOffsetsUseTheInitialVoltageHeldAtPacking) {
  ParamValues v;
  v.DADNU = 2.0;  // 409
  v.DADOffset1 = 1.5;
  v.DADOffset16 = 4.5;
  ParamImage image{};
  PackEEPROM(v, image);
  EXPECT_EQ(image[20], 0x99);  // 409 = 0x0199
  EXPECT_EQ(image[21], 0x01);
  EXPECT_EQ(image[24], 0x9A);  // −102
  EXPECT_EQ(image[25], 0xFF);
  EXPECT_EQ(image[22], 0x00);  // 512 = 0x0200
  EXPECT_EQ(image[23], 0x02);
}

// Code 5001 reads as 10 000 000 / 5001 = 1999.6, shown as 1999 rpm. Packing 1999 gives 5002.5,
// stored as 5002, so the stored code moves by one.
TEST(PackEEPROM, PeriodCodeOfNoWholeSpeedMovesByOne) {
  ParamImage image{};
  image[4] = 0x89;  // 5001 = 0x1389
  image[5] = 0x13;
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_EQ(v.RPMHH, 1999);
  PackEEPROM(v, image);
  EXPECT_EQ(image[4], 0x8A);  // 5002
  EXPECT_EQ(image[5], 0x13);
}

// Any speed at or below 400 rpm counts as off. Off is packed as a zero word.
TEST(BuzzerBySpeed, ExactlyFourHundredReadsAsOffAndPacksAsZero) {
  ParamImage image{};
  image[45] = 0xA8;  // 25000 = 0x61A8, the code of 400 rpm
  image[46] = 0x61;
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_FALSE(v.BuzzRPM);
  EXPECT_EQ(v.BuzzRPMValue, 400);
  PackEEPROM(v, image);
  EXPECT_EQ(image[45], 0);
  EXPECT_EQ(image[46], 0);
}

// Code 30000 is 333 rpm, which is below 400.
TEST(BuzzerBySpeed, SlowerThanFourHundredReadsAsOffShowingFourHundred) {
  ParamImage image{};
  image[45] = 0x30;  // 30000 = 0x7530: 333 rpm
  image[46] = 0x75;
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_FALSE(v.BuzzRPM);
  EXPECT_EQ(v.BuzzRPMValue, 400);
}

TEST(BuzzerBySpeed, TickedBoxPacksThePeriodCode) {
  ParamValues v;
  v.BuzzRPM = true;
  v.BuzzRPMValue = 410;
  ParamImage image{};
  PackEEPROM(v, image);
  EXPECT_EQ(image[45], 0x46);  // 10 000 000 / 410 = 24390 = 0x5F46
  EXPECT_EQ(image[46], 0x5F);
}

// The temperature goes in as a plain byte. The voltage is stored in tenths, so 14.7 is stored as
// 147.
TEST(BuzzerValues, TemperatureSignedAndVoltageInTenths) {
  ParamValues v;
  v.BuzzTemp = true;
  v.BuzzTempValue = 125;
  v.BuzzNapr = true;
  v.BuzzNaprValue = 14.7;
  ParamImage image{};
  PackEEPROM(v, image);
  EXPECT_EQ(image[44], 125);
  EXPECT_EQ(image[47], 147);
}

// An unknown byte leaves CylCount as it was, and pack then writes that kept count.
TEST(CylinderCount, ValueNotInTheListKeepsTheSelectionAndPackWritesIt) {
  ParamImage image{};
  image[0] = 7;
  ParamValues v;
  v.CylCount = 6;
  UnPackEEPROM(image, v);
  EXPECT_EQ(v.CylCount, 6);
  PackEEPROM(v, image);
  EXPECT_EQ(image[0], 6);

  image[0] = 8;
  UnPackEEPROM(image, v);
  EXPECT_EQ(v.CylCount, 8);
}

// Bit 0 clear means Ext2Check and bit 1 clear means Ext1Check. Bits 4 and 5 are the groups. Trace:
// 0x03 → 0x02 → 0x12 → 0x32 → 0x30 → 0x31 → 0x21.
TEST(ExternalSwitching, ControlsWriteByteOneAtOnceAndOnlyTheirBit) {
  ParamImage image = filled(0x00);
  image[1] = 3;
  applyExt2Check(image, true);
  EXPECT_EQ(image[1], 0x02);
  applyExt2Group(image, 1);
  EXPECT_EQ(image[1], 0x12);
  applyExt1Group(image, 1);
  EXPECT_EQ(image[1], 0x32);
  applyExt1Check(image, true);
  EXPECT_EQ(image[1], 0x30);
  applyExt2Check(image, false);
  applyExt2Group(image, 0);
  EXPECT_EQ(image[1], 0x21);
  for (std::size_t i = 0; i < image.size(); ++i) {
    if (i != 1) {
      EXPECT_EQ(image[i], 0) << i;
    }
  }

  // Pack right after carries the bit although it never writes byte 1.
  image[1] = 3;
  applyExt2Check(image, true);
  PackEEPROM(ParamValues{}, image);
  EXPECT_EQ(image[1], 0x02);
}

TEST(ExternalSwitching, UnpackedByteOneTicksTheBoxesOfBitsThatAreClear) {
  ParamImage image{};
  image[1] = 0x22;  // bit 0 clear: "Внеш. №1" ticked; bit 1 set: "Внеш. №2" clear, "Кривая 2"
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_TRUE(v.Ext2Check);
  EXPECT_FALSE(v.Ext1Check);
  EXPECT_EQ(v.Ext1Group, 1);
  EXPECT_EQ(v.Ext2Group, 0);
}

// Words and bytes are two's complement. 0xFFFF is −1 step, 0xE0 is −32 half degrees (−16°) and
// 0x81 is −127. A byte 44 of 0xFF is non-zero, so it counts as on.
TEST(SignedFields, NegativeWordsAndBytes) {
  ParamImage image{};
  image[20] = 0xFF;  // DADNU −1 step
  image[21] = 0xFF;
  image[2] = 0xE0;   // Oktan −16°
  image[13] = 0xF6;  // −10
  image[15] = 0x81;  // −127 °C
  image[44] = 0xFF;  // −1 °C: the buzzer by temperature reads as on
  ParamValues v;
  UnPackEEPROM(image, v);
  EXPECT_DOUBLE_EQ(v.DADNU, -0.0048828125);
  EXPECT_DOUBLE_EQ(v.Oktan, -16);
  EXPECT_EQ(v.DPKVCorrection, -10);
  EXPECT_EQ(v.DTHHon, -127);
  EXPECT_EQ(v.BuzzTempValue, -1);
  EXPECT_TRUE(v.BuzzTemp);
}

// There are 21 fields. Each default must equal the value in ParamValues{}. clampToParamField cuts
// a value to its field's limits, so RPMHH gives at most 2500 and Oktan at least −16.
TEST(ParamFields, LimitsAndDefaultsOfTheLayoutTable) {
  EXPECT_EQ(paramFields().size(), 21u);
  const ParamValues defaults;
  for (const auto& info : paramFields()) {
    EXPECT_EQ(paramFieldValue(defaults, info.field), info.defaultValue) << info.name;
    EXPECT_LE(info.min, info.max) << info.name;
  }
  const auto& rpm = paramFieldInfo(ParamField::BuzzRPMValue);
  EXPECT_EQ(rpm.min, 400);
  EXPECT_EQ(rpm.max, 20000);
  EXPECT_EQ(rpm.step, 10);
  EXPECT_EQ(paramFieldInfo(ParamField::CalibrVolt).step, 0.01);
  EXPECT_EQ(paramFieldInfo(ParamField::CalibrVolt).decimals, 2);
  EXPECT_EQ(paramFieldInfo(ParamField::DPKVDNOVMT).caption, "Зубов от НО до  МТ ДПКВ");
  EXPECT_EQ(clampToParamField(ParamField::RPMHH, 10'000'000), 2500);
  EXPECT_EQ(clampToParamField(ParamField::Oktan, -20), -16);

  ParamValues v;
  setParamFieldValue(v, ParamField::DTHHon, 42);
  EXPECT_EQ(v.DTHHon, 42);
}

// cylCountIndex gives a count's position in the list, or −1 for a count that is not in it.
TEST(CylinderList, EntriesInOrder) {
  EXPECT_EQ(cylCountIndex(2), 0);
  EXPECT_EQ(cylCountIndex(8), 5);
  EXPECT_EQ(cylCountIndex(7), -1);
  EXPECT_EQ(cylCountIndex(0), -1);
}

}  // namespace
}  // namespace zelt
