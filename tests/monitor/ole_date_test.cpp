/*
 * Checks the conversion between LocalDateTime and the OLE day count in both directions, the
 * millisecond round trip, and that values read from a damaged log fall back to a default
 * LocalDateTime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "monitor/clock.h"

namespace zelt {
namespace {

TEST(OleDate, CountsDaysSinceTheEndOf1899AndThePartOfTheDay) {
  struct Case {
    LocalDateTime time;
    double ole;
  };
  // In the negative case the whole part counts days back from day zero while the fraction still
  // counts forward into that day: one day back plus 6 hours gives −1.25, not −0.75.
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},    {{1899, 12, 31, 0, 0, 0, 0}, 1.0},
      {{1900, 1, 1, 12, 0, 0, 0}, 2.5},     {{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // 1900 is not a leap year
      {{2000, 1, 1, 6, 0, 0, 0}, 36526.25}, {{2024, 3, 15, 13, 45, 30, 250}, 45366.573266782405},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(toOleDate(c.time), c.ole, 1e-9) << c.time.year << "-" << c.time.month << "-" << c.time.day;
    EXPECT_EQ(fromOleDate(c.ole), c.time) << c.ole;
  }
}

TEST(OleDate, ReadsBackToTheMillisecond) {
  const LocalDateTime t{2031, 12, 31, 23, 59, 59, 999};
  EXPECT_EQ(fromOleDate(toOleDate(t)), t);
}

TEST(OleDate, ImplausibleValuesFromADamagedLogGiveTheEpoch) {
  for (double v :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
    EXPECT_EQ(fromOleDate(v), LocalDateTime{}) << v;
  }
}

}  // namespace
}  // namespace zelt
