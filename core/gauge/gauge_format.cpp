/*
 * Writes a double as fixed-point text by working on decimal digits: printf's %.14e gives 15
 * significant digits and an exponent, and shifting, rounding, padding and sign are then done on
 * that digit string. readoutText only picks 0 or 1 decimals for formatFixed.
 */
#include "gauge/gauge_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelt {

namespace {

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  // Carries from the right, so "199" becomes "200"; all nines fall through to gain a leading 1.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string formatFixed(double value, int decimals, char separator) {
  decimals = std::clamp(decimals, 0, 18);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

  // 15 significant digits D and an exponent: |value| ≈ D × 10^(exponent − 14).
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string significant;
  significant.push_back(buffer[0]);
  significant.append(buffer + 2, 14);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);

  // N = |value| × 10^decimals, rounded half away from zero.
  const int shift = exponent - 14 + decimals;
  std::string n;
  if (shift >= 0) {
    n = significant + std::string(static_cast<std::size_t>(shift), '0');
  } else {
    // Digits kept before rounding; 0.25 at 1 decimal: exponent −1, shift −14, keep 1, n "2", and
    // the next digit '5' makes it "3", giving "0.3".
    const int keep = 15 + shift;
    if (keep < 0) {
      // Below half a unit of the last decimal, so the result rounds to zero.
      n = "0";
    } else {
      n = keep == 0 ? "0" : significant.substr(0, static_cast<std::size_t>(keep));
      if (significant[static_cast<std::size_t>(keep)] >= '5') increment(n);
    }
  }
  n.erase(0, std::min(n.find_first_not_of('0'), n.size()));
  const bool zero = n.empty();
  // Pads so at least one digit stands before the separator: 0.05 at 2 decimals has N "5", which
  // becomes "005", then "0.05".
  if (n.size() < static_cast<std::size_t>(decimals) + 1) {
    n.insert(0, static_cast<std::size_t>(decimals) + 1 - n.size(), '0');
  }
  if (decimals > 0) n.insert(n.size() - static_cast<std::size_t>(decimals), 1, separator);
  // Zero is judged after rounding, so −0.04 at 1 decimal gives "0.0", not "-0.0".
  if (std::signbit(value) && !zero) n.insert(0, 1, '-');
  return n;
}

std::string readoutText(float value, char separator) {
  const bool fractional = std::isfinite(value) && value != std::trunc(value);
  return formatFixed(value, fractional ? 1 : 0, separator);
}

}  // namespace zelt
