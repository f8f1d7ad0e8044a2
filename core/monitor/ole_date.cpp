/*
 * Converts between a LocalDateTime and an OLE date: whole days from 30 December 1899 plus the time
 * of day as a fraction, at millisecond resolution. Both directions go through a civil day count,
 * from which kOleEpoch is subtracted or to which it is added.
 */
#include <cmath>
#include <cstdint>

#include "monitor/clock.h"

namespace zelt {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Day numbers of 1 January of years 1 and 10000 relative to 30 December 1899.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958466.0;

// Days since 1 March of year 0 in the proleptic Gregorian calendar, shifted to 1970-01-01 = 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // For March to December the unsigned sum wraps to m − 3, so months count from March and the leap
  // day falls at the end of the year. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306
  // and doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

const std::int64_t kOleEpoch = daysFromCivil(1899, 12, 30);

}  // namespace

double toOleDate(const LocalDateTime& t) {
  const std::int64_t days =
      daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) - kOleEpoch;
  const std::int64_t ms =
      ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  // Before the epoch the time stays a positive fraction after a negative day. 29 December 1899
  // 06:00 has days −1 and fraction 0.25, which gives −1.25.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

LocalDateTime fromOleDate(double oleDate) {
  if (!std::isfinite(oleDate) || oleDate < kFirstDay || oleDate > kLastDay) {
    return {};
  }
  double whole = std::trunc(oleDate);
  double fraction = std::fabs(oleDate - whole);
  auto ms = static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(kMsPerDay)));
  // A fraction that rounds to a full day moves to midnight of the following day. For
  // −1.9999999999, whole −1 becomes 0, which is 30 December 1899 00:00.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    whole += 1.0;  // the next calendar day, whichever side of the epoch
  }
  LocalDateTime t;
  civilFromDays(static_cast<std::int64_t>(whole) + kOleEpoch, t.year, t.month, t.day);
  t.millisecond = static_cast<int>(ms % 1000);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.hour = static_cast<int>(ms / 3600000);
  return t;
}

}  // namespace zelt
