/*
 * Turns a password into hex text written in reverse order and back again; hexValue reads one digit
 * of either case.
 */
#include "maps/password_coding.h"

#include <cstdint>

namespace zelt {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeString(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string coded;
  coded.reserve(text.size() * 2);
  // Walks the text backwards, so "hi" becomes "6968".
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const auto byte = static_cast<std::uint8_t>(*it);
    coded.push_back(kDigits[byte >> 4]);
    coded.push_back(kDigits[byte & 0x0F]);
  }
  return coded;
}

std::string DecodeString(std::string_view coded) {
  std::string text;
  text.reserve(coded.size() / 2);
  // end is unsigned, so the loop stops once fewer than two digits remain instead of stepping past
  // zero.
  for (std::size_t end = coded.size(); end >= 2; end -= 2) {
    const int high = hexValue(coded[end - 2]);
    const int low = hexValue(coded[end - 1]);
    if (high >= 0 && low >= 0) {
      text.push_back(static_cast<char>(high * 16 + low));
    }
  }
  return text;
}

}  // namespace zelt
