/*
 * Reads the wall clock once and splits that instant into local calendar fields and milliseconds,
 * using the platform's thread-safe local-time call on each system.
 */
#include "monitor/system_clock.h"

#include <chrono>
#include <ctime>

namespace zelt {

LocalDateTime SystemClock::now() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds come from the same time point as the seconds, so both describe one instant.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays within the minute
  // Before the epoch the C++ remainder is negative; adding 1000 brings it into 0..999.
  t.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return t;
}

}  // namespace zelt
