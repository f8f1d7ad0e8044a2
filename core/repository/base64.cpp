/*
 * Decodes Base64 text four characters at a time into three bytes, then turns a short last group
 * into one or two bytes.
 */
#include "repository/base64.h"

#include <cstdint>

namespace zelt {
namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool isSpace(char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

}  // namespace

bool decodeBase64(std::string_view text, Bytes& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int inGroup = 0;
  int fill = 0;
  for (const char c : text) {
    if (isSpace(c)) {
      continue;
    }
    // Fill characters are only counted here; any letter after one fails below, and the count is
    // checked against the last group's size after the loop.
    if (c == '=') {
      ++fill;
      continue;
    }
    const int v = sextet(c);
    if (v < 0 || fill > 0) {
      out.clear();
      return false;
    }
    group = (group << 6) | static_cast<std::uint32_t>(v);
    if (++inGroup == 4) {
      out.push_back(static_cast<std::uint8_t>(group >> 16));
      out.push_back(static_cast<std::uint8_t>(group >> 8));
      out.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      inGroup = 0;
    }
  }
  // A last group of 2 or 3 characters carries 1 or 2 bytes; its fill, if written, completes it
  // to four.
  const bool fillFits = fill == 0 || (inGroup > 0 && inGroup + fill == 4);
  // A single last character carries fewer than 8 bits, so the text cannot end with one.
  if (inGroup == 1 || !fillFits) {
    out.clear();
    return false;
  }
  // For "QQ==" the group holds 16 and 16, 1040 in all; shifting out the 4 unused bits gives 65.
  if (inGroup == 2) {
    out.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (inGroup == 3) {
    out.push_back(static_cast<std::uint8_t>(group >> 10));
    out.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return true;
}

}  // namespace zelt
