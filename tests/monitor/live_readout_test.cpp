/*
 * Tests the readout helpers. readoutPoint maps a value to a chart point index only inside the
 * chart, and readoutNumbers turns a ReadoutSeries into FixedNumber pairs, cutting the fraction
 * from some channels.
 */
#include "monitor/live_readout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelt {
namespace {

TEST(ReadoutPoint, ReadsTheWholePartInsideTheChart) {
  EXPECT_EQ(readoutPoint(0.5, 41), 0U);
  EXPECT_EQ(readoutPoint(12.99, 41), 12U);
  EXPECT_EQ(readoutPoint(40.9, 41), 40U);
}

TEST(ReadoutPoint, NothingAtZeroBelowItOrFromThePointCountOn) {
  // Zero, negatives, NaN and anything from the point count upward give no point.
  EXPECT_FALSE(readoutPoint(0.0, 41));
  EXPECT_FALSE(readoutPoint(-3.0, 41));
  EXPECT_FALSE(readoutPoint(41.0, 41));
  EXPECT_FALSE(readoutPoint(57.0, 41));
  EXPECT_FALSE(readoutPoint(std::nan(""), 41));
}

TEST(ReadoutNumbers, TruncatesWhereTheLabelShowsWholeNumbers) {
  ReadoutSeries s;
  s.uoz = 12.345;
  s.usk = 7.9;
  s.rpm = 234.5;
  s.ras = 3.25;
  s.dd = 17.8;
  s.plr = 96.9;
  s.tmp = -10.5;
  s.crd = 63.7;
  s.nap = 13.8;
  s.debug = -4.6;
  const ReadoutNumbers n = readoutNumbers(s);
  EXPECT_EQ(n.uoz, (FixedNumber{12.345, 2}));
  EXPECT_EQ(n.usk, (FixedNumber{7, 0}));
  // 234.5 becomes 2340. usk, dd, plr, crd and debug drop their fraction toward zero, so −4.6 gives
  // −4.
  EXPECT_EQ(n.rpm, (FixedNumber{2340, 0}));
  EXPECT_EQ(n.ras, (FixedNumber{3.25, 1}));
  EXPECT_EQ(n.dd, (FixedNumber{17, 1}));
  EXPECT_EQ(n.plr, (FixedNumber{96, 0}));
  EXPECT_EQ(n.tmp, (FixedNumber{-10.5, 1}));
  EXPECT_EQ(n.crd, (FixedNumber{63, 0}));
  EXPECT_EQ(n.nap, (FixedNumber{13.8, 1}));
  EXPECT_EQ(n.debug, (FixedNumber{-4, 0}));
}

TEST(ReadoutNumbers, DamagedValuesStayFinite) {
  ReadoutSeries s;
  s.rpm = std::nan("");
  s.plr = 1e300;
  const ReadoutNumbers n = readoutNumbers(s);
  EXPECT_EQ(n.rpm.value, 0);
  EXPECT_TRUE(std::isfinite(n.plr.value));
}

}  // namespace
}  // namespace zelt
