/*
 * Tests formatFixed, which turns a double into fixed-point text with a given number of decimals
 * and an optional decimal separator, and readoutText, which gives a gauge reading one decimal when
 * it has a fraction and none when it is whole. The cases fix the rounding of halves away from zero
 * after the value is first taken to 15 significant digits, the dropped sign of a rounded zero, and
 * the upper-case text for NaN and infinities.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gauge/gauge_format.h"

namespace zelt {
namespace {

TEST(FormatFixed, RoundsHalfAwayFromZero) {
  EXPECT_EQ(formatFixed(0.25, 1), "0.3");
  EXPECT_EQ(formatFixed(0.75, 1), "0.8");
  EXPECT_EQ(formatFixed(-0.25, 1), "-0.3");
  EXPECT_EQ(formatFixed(2.5, 0), "3");
  EXPECT_EQ(formatFixed(-2.5, 0), "-3");
  EXPECT_EQ(formatFixed(1234.5678, 2), "1234.57");
  // Rounding may carry into a new digit, lengthening the whole part, as here and with 99.5.
  EXPECT_EQ(formatFixed(9.96, 1), "10.0");
  EXPECT_EQ(formatFixed(99.5, 0), "100");
}

TEST(FormatFixed, TakesFifteenSignificantDigitsFirst) {
  EXPECT_EQ(formatFixed(0.15, 1), "0.2");  // 0.1499999999999999944… reads as 0.150000000000000
  EXPECT_EQ(formatFixed(1.005, 2), "1.01");
  EXPECT_EQ(formatFixed(13.45F, 1), "13.4");  // the single 13.4499998…
  // Past 15 significant digits the value is rounded and the rest print as zeros: …345678 becomes
  // …346000.
  EXPECT_EQ(formatFixed(123456789012345678.0, 0), "123456789012346000");
}

TEST(FormatFixed, WholeNumbersAndDecimals) {
  EXPECT_EQ(formatFixed(0, 0), "0");
  EXPECT_EQ(formatFixed(0, 2), "0.00");
  EXPECT_EQ(formatFixed(65, 0), "65");
  EXPECT_EQ(formatFixed(-17.5, 0), "-18");
  EXPECT_EQ(formatFixed(-17.5, 1), "-17.5");
  EXPECT_EQ(formatFixed(20, 1, ','), "20,0");
  EXPECT_EQ(formatFixed(0.004, 2), "0.00");
  // 0.004 stays 0.00 while 0.005, exactly half at the second decimal once read to 15 digits,
  // rounds up.
  EXPECT_EQ(formatFixed(0.005, 2), "0.01");
  EXPECT_EQ(formatFixed(1e-20, 2), "0.00");
  EXPECT_EQ(formatFixed(1.5, -1), "2");  // decimals below 0 count as 0
}

TEST(FormatFixed, ZeroCarriesNoSign) {
  EXPECT_EQ(formatFixed(-0.04, 1), "0.0");
  EXPECT_EQ(formatFixed(-0.0, 0), "0");
}

TEST(FormatFixed, NotANumber) {
  EXPECT_EQ(formatFixed(std::numeric_limits<double>::quiet_NaN(), 1), "NAN");
  EXPECT_EQ(formatFixed(std::numeric_limits<double>::infinity(), 1), "INF");
  EXPECT_EQ(formatFixed(-std::numeric_limits<double>::infinity(), 1), "-INF");
}

TEST(ReadoutText, FractionOrWholeNumber) {
  EXPECT_EQ(readoutText(13.5F), "13.5");
  // A whole value gets no decimal point at all.
  EXPECT_EQ(readoutText(14.0F), "14");
  EXPECT_EQ(readoutText(2345.0F), "2345");
  EXPECT_EQ(readoutText(-40.0F), "-40");
  EXPECT_EQ(readoutText(7000.0F), "7000");
  // 0.96 has a fraction, so it gets one decimal and shows 1.0 rather than 1.
  EXPECT_EQ(readoutText(0.96F), "1.0");
  EXPECT_EQ(readoutText(12.34F, ','), "12,3");
}

}  // namespace
}  // namespace zelt
