#pragma once

#include <cstdint>
#include <limits>

// The encodings of the parameter image. Every conversion from a value to an integer
// truncates toward zero; nothing is rounded. The byte and word writers of the image keep the low
// 8 or 16 bits of these integers, as the controller's two's-complement fields do.
namespace zelt {

inline constexpr std::int64_t kPeriodNumerator = 10'000'000;
inline constexpr double kVoltsPerStep = 0.0048828125;  // 5 / 1024
inline constexpr double kStepsPerVolt = 204.8;

// Truncation toward zero. NaN gives 0 and values beyond the 64-bit range saturate, so no input is
// undefined behaviour; the editing windows never come near those values.
[[nodiscard]] constexpr std::int64_t truncToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Period code of an engine speed: n is truncated first; n ≤ 0 gives 10 000 000.
[[nodiscard]] constexpr std::int64_t periodCode(double rpm) {
  const std::int64_t n = truncToInt(rpm);
  return n <= 0 ? kPeriodNumerator : kPeriodNumerator / n;
}

// The same function read the other way: code p → 10 000 000 / p; p = 0 gives 10 000 000.
// Codes that are not the code of a whole speed drift: 5001 → 1999 rpm → 5002.
[[nodiscard]] constexpr std::int64_t periodCodeToRpm(std::int64_t code) {
  return code == 0 ? kPeriodNumerator : kPeriodNumerator / code;
}

// Angles in half degrees: trunc(a × 2) one way, byte × 0.5 the other.
[[nodiscard]] constexpr std::int64_t halfDegreesCode(double degrees) {
  return truncToInt(degrees * 2.0);
}
[[nodiscard]] constexpr double halfDegreesValue(std::int64_t code) {
  return static_cast<double>(code) * 0.5;
}

// 10-bit converter steps of a 5 V span: trunc(V × 204.8) one way, word × 5/1024 the other.
[[nodiscard]] constexpr std::int64_t voltageCode(double volts) {
  return truncToInt(volts * kStepsPerVolt);
}
[[nodiscard]] constexpr double voltageValue(std::int64_t code) {
  return static_cast<double>(code) * kVoltsPerStep;
}

// Tenth volts: trunc(V × 10) one way, byte × 0.1 the other.
[[nodiscard]] constexpr std::int64_t tenthVoltsCode(double volts) {
  return truncToInt(volts * 10.0);
}
[[nodiscard]] constexpr double tenthVoltsValue(std::int64_t code) {
  return static_cast<double>(code) * 0.1;
}

// Plain: the whole part of the value.
[[nodiscard]] constexpr std::int64_t plainCode(double value) {
  return truncToInt(value);
}

// The load voltages of the absolute pressure sensor (ДАД) travel relative to its initial voltage
// `DADNU`, taken as the window holds it at the moment of packing: the voltage code of the difference.
[[nodiscard]] constexpr std::int64_t dadOffsetCode(double offsetVolts, double dadnuVolts) {
  return voltageCode(offsetVolts - dadnuVolts);
}
// Read back: (signed word of `DADNU` + signed offset word) × 5/1024, the sum formed in integers.
[[nodiscard]] constexpr double dadOffsetVolts(std::int16_t dadnuCode, std::int16_t offsetCode) {
  return voltageValue(static_cast<std::int64_t>(dadnuCode) + static_cast<std::int64_t>(offsetCode));
}

}  // namespace zelt
