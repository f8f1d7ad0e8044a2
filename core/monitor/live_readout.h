#pragma once

#include <cstddef>
#include <optional>

namespace zelt {

// The hover readout of the history chart: which point the mouse is over and the numbers its value
// labels show. Texts are made by the window, which knows the system's number and date formats.

// The point read at bottom-axis value `axisValue`: none unless 0 < value < pointCount, else
// trunc(value).
[[nodiscard]] std::optional<std::size_t> readoutPoint(double axisValue, std::size_t pointCount);

// A number to show in fixed-point with `decimals` decimals.
struct FixedNumber {
  double value = 0;
  int decimals = 0;
  bool operator==(const FixedNumber&) const = default;
};

// The chart series values of one point.
struct ReadoutSeries {
  double uoz = 0;
  double usk = 0;
  double rpm = 0;  // tens of rpm
  double ras = 0;
  double dd = 0;
  double plr = 0;
  double tmp = 0;
  double crd = 0;
  double nap = 0;
  double debug = 0;
};

// What the value labels show for one point: the advance with two decimals, load, temperature and
// voltage with one, knock truncated and then with one decimal, the engine speed truncated in tens
// and shown in rpm, the rest truncated to whole numbers.
struct ReadoutNumbers {
  FixedNumber uoz;
  FixedNumber usk;
  FixedNumber rpm;
  FixedNumber ras;
  FixedNumber dd;
  FixedNumber plr;
  FixedNumber tmp;
  FixedNumber crd;
  FixedNumber nap;
  FixedNumber debug;
};

[[nodiscard]] ReadoutNumbers readoutNumbers(const ReadoutSeries& series);

}  // namespace zelt
