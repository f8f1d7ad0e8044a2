/*
 * Turns the query of a request target into decoded key=value pairs: parseQuery takes the text
 * between the first "?" and any "#", splits it on "&", splits each piece at its first "=", and
 * runs both halves through percentDecode, so one bad escape anywhere discards the whole query.
 */
#include "query.h"

namespace zelt::repo {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only "%XX" escapes are decoded; "+" stays a plus, and "%00" yields a zero byte.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: in "a%4" the "%" is at index 1, and 1 + 2 is not below the size 3.
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<QueryParams> parseQuery(std::string_view target) {
  QueryParams params;
  const std::size_t mark = target.find('?');
  // A target without "?" has an empty query, which is not malformed.
  if (mark == std::string_view::npos) {
    return params;
  }
  std::string_view query = target.substr(mark + 1);
  if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) {
    query = query.substr(0, hash);
  }
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) {
      continue;
    }
    const std::size_t eq = piece.find('=');
    std::optional<std::string> key = percentDecode(piece.substr(0, eq));
    // A piece without "=" ("flag") becomes that key with an empty value.
    std::optional<std::string> value =
        percentDecode(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
    if (!key || !value) {
      return std::nullopt;
    }
    params.emplace_back(std::move(*key), std::move(*value));
  }
  return params;
}

}  // namespace zelt::repo
