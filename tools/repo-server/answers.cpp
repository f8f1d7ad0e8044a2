/*
 * Builds the text answers of the repository server. Each answer is a fixed page start and end
 * around marked items: one "<div>" item per listed entry holding "#"…"$" fields, a single Base64
 * map item, or a version-refusal item. Every field text goes through listFieldText first, so
 * stored text can never open, close or split an item.
 */
#include "answers.h"

#include <array>

#include "repo_texts.h"

namespace zelt::repo {
namespace {

constexpr std::string_view kPageStart = "<html><body>\n";
constexpr std::string_view kPageEnd = "</body></html>\n";
constexpr std::array<std::string_view, 6> kMarkerSequences = {"<div>", "</div>", "%%%", "&&&", "*&", "&*"};

// The field text is cleaned before it is wrapped, so a "$" inside it cannot end the field early.
void appendField(std::string& out, std::string_view value) {
  out += '#';
  out += listFieldText(value);
  out += '$';
}

}  // namespace

std::string listFieldText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '$' || c == '#') {
      c = '?';
    }
  }
  // Replacing one sequence can never create another: "?" is in none of them.
  for (const std::string_view marker : kMarkerSequences) {
    // The search resumes at the same offset after each replacement, because the replaced span is
    // now all "?" and cannot match again.
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
      out.replace(at, marker.size(), marker.size(), '?');
    }
  }
  return out;
}

std::string_view listAnswerStart() {
  return kPageStart;
}

std::string_view listAnswerEnd() {
  return kPageEnd;
}

std::string buildListItem(const EntrySummary& e) {
  std::string out = "<div>";
  appendField(out, std::to_string(e.id));
  appendField(out, e.author);
  appendField(out, e.vehicle);
  appendField(out, e.note);
  appendField(out, e.engineVolume);
  appendField(out, e.magic);
  // The seventh field is the password code, and it is always sent empty.
  appendField(out, "");
  out += "</div>\n";
  return out;
}

std::string buildListAnswer(const std::vector<EntrySummary>& entries) {
  std::string out(kPageStart);
  for (const EntrySummary& e : entries) {
    out += buildListItem(e);
  }
  out += kPageEnd;
  return out;
}

std::string encodeBase64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters are written for each started group of three bytes. For example, 5 bytes
  // reserve (5+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  // One or two bytes may be left over. One byte gives two characters and "==", and two bytes give
  // three characters and "=". For example, 4 bytes leave rest 1, so the output is four characters
  // followed by "xx==".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) {
      group |= std::uint32_t{bytes[i + 1]} << 8;
    }
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string buildMapAnswer(std::span<const std::uint8_t> image) {
  std::string out(kPageStart);
  out += "%%%";
  out += encodeBase64(image);
  out += "&&&\n";
  out += kPageEnd;
  return out;
}

std::string buildOtherVersionAnswer() {
  std::string out(kPageStart);
  out += "*&";
  out += kAnswerOtherVersion;
  out += "&*\n";
  out += kPageEnd;
  return out;
}

}  // namespace zelt::repo
