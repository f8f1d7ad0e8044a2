/*
 * Splits a multipart/form-data body into named parts by scanning for the boundary delimiters taken
 * from the Content-Type header. headerParameter reads one parameter from a header value; it finds
 * both the boundary and each part's name in its Content-Disposition. The parser walks the body
 * with one offset: past a delimiter, over its line end, through the part headers to the blank
 * line, then to the next CRLF-prefixed delimiter, which ends the content. Any deviation returns
 * nullopt, so a caller never gets a partial list.
 */
#include "multipart.h"

#include <cctype>

namespace zelt::repo {
namespace {

constexpr std::size_t kMaxParts = 16;

// ASCII-only case folding through tolower; the unsigned char cast keeps bytes above 127 from
// reaching tolower as negative values.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

// The value of parameter `name` of a header value "type; a=1; b=\"two\"", unquoted; nullopt when
// absent, given twice, or when the parameters are not well formed.
std::optional<std::string_view> headerParameter(std::string_view value, std::string_view name) {
  std::optional<std::string_view> found;
  // Parameters start after the first ';', so a value with none, such as "form-data", never yields
  // a parameter.
  const std::size_t first = value.find(';');
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = value.substr(first + 1);
  while (!rest.empty()) {
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view key = trim(rest.substr(0, eq));
    rest = rest.substr(eq + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
      rest.remove_prefix(1);
    }
    std::string_view v;
    // Example: for `form-data; name="a;b"; filename=x`, the quoted value a;b keeps its ';', and
    // the rest then starts at "; filename=x".
    if (!rest.empty() && rest.front() == '"') {
      const std::size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      v = rest.substr(1, close - 1);
      rest = rest.substr(close + 1);
      const std::size_t semi = rest.find(';');
      // Only blanks may sit between the closing quote and the next ';'; text there makes the whole
      // header malformed.
      if (!trim(rest.substr(0, semi)).empty()) {
        return std::nullopt;
      }
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    } else {
      const std::size_t semi = rest.find(';');
      v = trim(rest.substr(0, semi));
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    }
    // Every pair is parsed even after a match, so a malformed later pair or a second match still
    // fails the lookup.
    if (equalsNoCase(key, name)) {
      if (found) {
        return std::nullopt;
      }
      found = v;
    }
  }
  return found;
}

}  // namespace

std::optional<std::vector<UploadPart>> parseMultipartFormData(std::string_view contentType,
                                                              std::string_view body) {
  // With no ';' the find gives npos and substr takes the whole header as the type.
  const std::string_view type = trim(contentType.substr(0, contentType.find(';')));
  if (!equalsNoCase(type, "multipart/form-data")) {
    return std::nullopt;
  }
  const std::optional<std::string_view> boundary = headerParameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) {
    return std::nullopt;
  }
  const std::string delimiter = "--" + std::string(*boundary);
  const std::string inner = "\r\n" + delimiter;

  // The first delimiter opens the body (a preamble before it is allowed).
  std::size_t at = 0;
  if (!body.starts_with(delimiter)) {
    at = body.find(inner);
    if (at == std::string_view::npos) {
      return std::nullopt;
    }
    // Skip the CRLF so that `at` points at the delimiter itself, as it does when the body starts
    // with one.
    at += 2;
  }
  std::vector<UploadPart> parts;
  for (;;) {
    at += delimiter.size();
    if (body.substr(at, 2) == "--") {
      return parts;  // the closing delimiter; what follows it is ignored
    }
    // Blanks after a delimiter are allowed before its line end.
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) {
      ++at;
    }
    if (body.substr(at, 2) != "\r\n") {
      return std::nullopt;
    }
    at += 2;
    // Searching from the CRLF just passed finds a part with no headers: then headersEnd is at-2
    // and the header text below is empty.
    const std::size_t headersEnd = body.find("\r\n\r\n", at - 2);
    if (headersEnd == std::string_view::npos) {
      return std::nullopt;
    }
    std::optional<std::string_view> name;
    bool disposition = false;
    // The length keeps the last header line's CRLF, so every line, the last included, is split the
    // same way.
    std::string_view headers = body.substr(at, headersEnd - at + 2);
    while (!headers.empty()) {
      const std::size_t eol = headers.find("\r\n");
      const std::string_view line = headers.substr(0, eol);
      headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
      if (line.empty()) {
        continue;
      }
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) {
        return std::nullopt;
      }
      if (equalsNoCase(trim(line.substr(0, colon)), "Content-Disposition")) {
        const std::string_view value = trim(line.substr(colon + 1));
        // A second Content-Disposition, or one whose type is not form-data, rejects the body.
        if (disposition || !equalsNoCase(trim(value.substr(0, value.find(';'))), "form-data")) {
          return std::nullopt;
        }
        disposition = true;
        // name stays nullopt when the header lacks a usable name parameter, which fails the part
        // below.
        name = headerParameter(value, "name");
      }
    }
    if (!name) {
      return std::nullopt;
    }
    const std::size_t contentStart = headersEnd + 4;
    const std::size_t contentEnd = body.find(inner, contentStart);
    // The count is checked before adding, so a 17th part fails the whole body.
    if (contentEnd == std::string_view::npos || parts.size() == kMaxParts) {
      return std::nullopt;
    }
    parts.push_back({std::string(*name), std::string(body.substr(contentStart, contentEnd - contentStart))});
    // Past the CRLF, `at` points at the next delimiter; the loop then steps over it and decides
    // between closing and another part.
    at = contentEnd + 2;
  }
}

}  // namespace zelt::repo
