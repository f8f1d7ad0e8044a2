#pragma once

namespace zelt {

// A local calendar date and time to the millisecond.
struct LocalDateTime {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  bool operator==(const LocalDateTime&) const = default;
};

// The source of the telemetry timestamps; the program passes the PC's local clock, tests a fake.
class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual LocalDateTime now() const = 0;
};

// The OLE Automation date of the log records: the whole part counts days since 30 December 1899,
// the fraction is the part of the day. Before that day the whole part is negative while the
// fraction still counts forward in the day (−1.25 is 29 December 1899, 06:00).
[[nodiscard]] double toOleDate(const LocalDateTime& time);
// The inverse, rounded to the millisecond. A value that is not a plausible date (NaN, infinite,
// beyond year 9999 either way, as a damaged log can hold) gives 30 December 1899, 00:00.
[[nodiscard]] LocalDateTime fromOleDate(double oleDate);

}  // namespace zelt
