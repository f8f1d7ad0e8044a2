/*
 * Parses an upload body made of a decimal header length, a header of six fields separated by "$#",
 * and a map image of exactly kUploadImageSize bytes. parseUploadBody reads the length digits and
 * checks the total size before it looks at the header. It then strips the header's framing, splits
 * it with splitFields and trims each field. Each field is checked with fieldTextAllowed, then for
 * emptiness and length, and the password code with passwordCodeAllowed. The image is copied only
 * after every check passes, and each refusal goes through refused, which leaves ok false and sets
 * the error text.
 */
#include "upload_request.h"

#include <array>
#include <vector>

#include "repo_texts.h"
#include "repository/upload_body.h"

namespace zelt::repo {
namespace {

constexpr std::array<std::string_view, 6> kMarkerSequences = {"<div>", "</div>", "%%%", "&&&", "*&", "&*"};

bool isHexUpper(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// An empty code passes, since zero is even and the loop has nothing to check, so a map without a
// password is accepted.
bool passwordCodeAllowed(std::string_view code) {
  if (code.size() % 2 != 0) {
    return false;
  }
  for (const char c : code) {
    if (!isHexUpper(c)) {
      return false;
    }
  }
  return true;
}

// Splits "a$#b$#c…" into its pieces; a piece may be empty.
std::vector<std::string_view> splitFields(std::string_view text) {
  // Always returns at least one piece: "x$#$#y" gives "x", "" and "y", and text with no separator
  // comes back whole.
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t at = text.find("$#");
    if (at == std::string_view::npos) {
      pieces.push_back(text);
      return pieces;
    }
    pieces.push_back(text.substr(0, at));
    // Skipping the two separator characters means a lone "$" or "#" stays inside a piece, where
    // fieldTextAllowed later rejects it.
    text.remove_prefix(at + 2);
  }
}

UploadParse refused(std::string_view why) {
  UploadParse result;
  result.error = why;
  return result;
}

}  // namespace

bool fieldTextAllowed(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte is compared unsigned, so code page 1251 letters above 0x7F pass and only C0
    // controls and DEL fail.
    if (byte < 0x20 || byte == 0x7F || c == '$' || c == '#') {
      return false;
    }
  }
  for (const std::string_view marker : kMarkerSequences) {
    if (text.find(marker) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

UploadParse parseUploadBody(std::string_view body) {
  std::size_t digits = 0;
  while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9') {
    ++digits;
  }
  // Four digits cover every accepted length; more could only overflow.
  if (digits == 0 || digits > 4) {
    return refused(kErrorBodyLength);
  }
  std::size_t headerLength = 0;
  // Leading zeros are allowed: "0017" gives 17.
  for (std::size_t i = 0; i < digits; ++i) {
    headerLength = headerLength * 10 + static_cast<std::size_t>(body[i] - '0');
  }
  if (headerLength > kMaxUploadHeaderLength) {
    return refused(kErrorBodyLength);
  }
  // An exact match is required, which also keeps the header and image substrings inside the body;
  // for example, 2 digits plus a 17-character header plus 45928 image bytes must total 45947.
  if (body.size() != digits + headerLength + kUploadImageSize) {
    return refused(kErrorBodySize);
  }
  std::string_view header = body.substr(digits, headerLength);
  // A length of at least 3 keeps the "$#" prefix and the "$" suffix from overlapping when both are
  // removed.
  if (header.size() < 3 || !header.starts_with("$#") || !header.ends_with("$")) {
    return refused(kErrorHeaderShape);
  }
  header.remove_prefix(2);
  header.remove_suffix(1);
  // "$#a$#b$#c$#d$#$#$" strips to "a$#b$#c$#d$#$#", which splits into a, b, c, d and two empty
  // pieces, so magic and password code may be empty.
  const std::vector<std::string_view> fields = splitFields(header);
  if (fields.size() != 6) {
    return refused(kErrorHeaderShape);
  }

  UploadParse result;
  UploadRequest& r = result.request;
  r.author = trimRepositoryText(fields[0]);
  r.vehicle = trimRepositoryText(fields[1]);
  r.note = trimRepositoryText(fields[2]);
  r.engineVolume = trimRepositoryText(fields[3]);
  r.magic = trimRepositoryText(fields[4]);
  r.passwordCode = trimRepositoryText(fields[5]);

  // Pointers let one loop apply the character check to all six trimmed fields.
  const std::array<const std::string*, 6> all = {&r.author,       &r.vehicle, &r.note,
                                                 &r.engineVolume, &r.magic,   &r.passwordCode};
  for (const std::string* text : all) {
    if (!fieldTextAllowed(*text)) {
      return refused(kErrorFieldCharacters);
    }
  }
  if (r.author.empty() || r.vehicle.empty() || r.note.empty() || r.engineVolume.empty()) {
    return refused(kErrorFieldMissing);
  }
  if (r.author.size() > kMaxAuthorLength || r.vehicle.size() > kMaxVehicleLength ||
      r.note.size() > kMaxNoteLength || r.engineVolume.size() > kMaxEngineVolumeLength ||
      r.magic.size() > kMaxMagicLength || r.passwordCode.size() > kMaxPasswordCodeLength) {
    return refused(kErrorFieldTooLong);
  }
  if (!passwordCodeAllowed(r.passwordCode)) {
    return refused(kErrorPasswordCode);
  }
  const std::string_view image = body.substr(digits + headerLength);
  r.image.assign(image.begin(), image.end());
  result.ok = true;
  return result;
}

}  // namespace zelt::repo
