#pragma once

#include <string>

// Number texts of the dial: tick labels and the digital readout.
namespace zelt {

// Fixed-point text with `decimals` decimals (0 to 18). Like the original platform's formatting the
// value is first taken to 15 significant digits, then rounded half away from zero (0.25 → "0.3",
// 0.15 → "0.2"); a result of zero carries no minus sign. `separator` is the system's decimal separator.
[[nodiscard]] std::string formatFixed(double value, int decimals, char separator = '.');

// The readout: one decimal when the value has a fractional part, else the whole number.
[[nodiscard]] std::string readoutText(float value, char separator = '.');

}  // namespace zelt
