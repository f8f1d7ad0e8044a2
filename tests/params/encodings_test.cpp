/*
 * Pins down the integer codes that parameter images store for physical values. Engine speed is
 * stored as a period code: 10,000,000 divided by the whole rpm. Angles are stored in half degrees,
 * voltages in steps of 5/1024 V or in tenths, other values as their whole part, and pressure
 * sensor offsets relative to the initial voltage. Every conversion truncates toward zero, and
 * truncToInt gives defined results for NaN and out-of-range input.
 */
#include <gtest/gtest.h>

#include "params/encodings.h"

namespace zelt {
namespace {

TEST(PeriodCode, SpeedsOfTheSpecificationGiveTheirCodes) {
  struct Case {
    double rpm;
    std::int64_t code;
  };
  const Case cases[] = {{1700, 5882}, {1900, 5263}, {850, 11764}, {5900, 1694}, {13000, 769}, {20000, 500}};
  for (const auto& c : cases) {
    EXPECT_EQ(periodCode(c.rpm), c.code) << c.rpm;
  }
}

TEST(PeriodCode, SpeedIsTruncatedBeforeTheDivision) {
  EXPECT_EQ(periodCode(1700.99), 5882);
  EXPECT_EQ(periodCode(3.9), 3333333);  // 10 000 000 / 3, not / 3.9
}

// 0.5 truncates to 0 before the division, so it takes the same zero branch as 0 itself.
TEST(PeriodCode, ZeroOrNegativeSpeedGivesTenMillion) {
  EXPECT_EQ(periodCode(0), 10'000'000);
  EXPECT_EQ(periodCode(0.5), 10'000'000);
  EXPECT_EQ(periodCode(-850), 10'000'000);
}

TEST(PeriodCode, CodeZeroReadsAsTenMillion) {
  EXPECT_EQ(periodCodeToRpm(0), 10'000'000);
}

TEST(PeriodCode, CodeOfNoWholeSpeedDriftsOnTheWayBack) {
  // 10,000,000 / 5001 = 1999.6, which truncates to 1999; 10,000,000 / 1999 = 5002.5, which gives
  // 5002, so the round trip moves by one step.
  EXPECT_EQ(periodCodeToRpm(5001), 1999);
  EXPECT_EQ(periodCode(static_cast<double>(periodCodeToRpm(5001))), 5002);
  EXPECT_EQ(periodCodeToRpm(5882), 1700);
  EXPECT_EQ(periodCodeToRpm(5263), 1900);
  EXPECT_EQ(periodCodeToRpm(25000), 400);
}

TEST(HalfDegrees, TruncateTowardZero) {
  EXPECT_EQ(halfDegreesCode(-2.5), -5);
  EXPECT_EQ(halfDegreesCode(37.75), 75);
  EXPECT_EQ(halfDegreesCode(-0.3), 0);
  EXPECT_EQ(halfDegreesCode(-10.7), -21);
  EXPECT_DOUBLE_EQ(halfDegreesValue(-5), -2.5);
  EXPECT_DOUBLE_EQ(halfDegreesValue(40), 20.0);
}

TEST(VoltageCode, StepsOfFiveVoltsOver1024) {
  // 4.5 × 1024 / 5 = 921.6, which truncates to 921; −0.5 gives −102.4, which truncates to −102.
  EXPECT_EQ(voltageCode(4.5), 921);
  EXPECT_EQ(voltageCode(5.0), 1024);
  EXPECT_EQ(voltageCode(0.004), 0);
  EXPECT_EQ(voltageCode(-0.5), -102);
  EXPECT_DOUBLE_EQ(voltageValue(921), 4.4970703125);
  EXPECT_DOUBLE_EQ(voltageValue(1024), 5.0);
}

TEST(TenthVolts, TruncateTowardZero) {
  EXPECT_EQ(tenthVoltsCode(1.25), 12);
  EXPECT_EQ(tenthVoltsCode(-1.25), -12);
  EXPECT_EQ(tenthVoltsCode(13.5), 135);
  EXPECT_NEAR(tenthVoltsValue(12), 1.2, 1e-12);
}

TEST(TenthVolts, EveryByteSurvivesARoundTrip) {
  // Each code from −128 to 255, turned into volts and back, must give the same code, so truncation
  // must never drop a value to the step below.
  for (int code = -128; code <= 255; ++code) {
    EXPECT_EQ(tenthVoltsCode(tenthVoltsValue(code)), code);
  }
}

TEST(PlainEncoding, KeepsTheWholePart) {
  EXPECT_EQ(plainCode(1.9), 1);
  EXPECT_EQ(plainCode(-1.9), -1);
  EXPECT_EQ(plainCode(132), 132);
}

TEST(Truncation, NanAndHugeValuesAreDefined) {
  EXPECT_EQ(truncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(truncToInt(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(truncToInt(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(PressureSensorOffsets, StoredRelativeToTheInitialVoltage) {
  // Each voltage is turned into a code before the subtraction: 1.5 V → 307.2 → 307 and 4.5 V →
  // 921, so the offset is 307 − 921 = −614; reading back gives 307 × 5 / 1024 = 1.4990234375.
  EXPECT_EQ(dadOffsetCode(1.5, 4.5), -614);
  EXPECT_EQ(dadOffsetCode(4.0, 4.5), -102);
  EXPECT_DOUBLE_EQ(dadOffsetVolts(921, -614), 1.4990234375);
  EXPECT_DOUBLE_EQ(dadOffsetVolts(921, -102), 3.9990234375);
  // Another initial voltage moves the stored code, not the voltage it stands for.
  EXPECT_EQ(dadOffsetCode(1.5, 2.0), -102);
  EXPECT_DOUBLE_EQ(dadOffsetVolts(409, -102), 1.4990234375);
  EXPECT_EQ(dadOffsetCode(4.5, 1.0), 716);
}

TEST(PressureSensorOffsets, SumIsFormedInIntegersBeforeScaling) {
  // 32767 + 1 = 32768 does not fit in 16 bits, so the sum must be formed in a wider integer before
  // it is scaled.
  EXPECT_DOUBLE_EQ(dadOffsetVolts(-1, 1), 0.0);
  EXPECT_DOUBLE_EQ(dadOffsetVolts(32767, 1), 32768 * 0.0048828125);
}

}  // namespace
}  // namespace zelt
