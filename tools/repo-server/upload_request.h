#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/bytes.h"

namespace zelt::repo {

// The map image that travels with every upload.
inline constexpr std::size_t kUploadImageSize = 45928;
// A header of the longest fields the list can show comes to about 260 characters.
inline constexpr std::size_t kMaxUploadHeaderLength = 1024;

// Longest accepted fields, in characters: the list's field sizes, so that nothing stored is
// ever cut when a client lists it; the magic and the code as the client sends them.
inline constexpr std::size_t kMaxAuthorLength = 32;
inline constexpr std::size_t kMaxVehicleLength = 17;
inline constexpr std::size_t kMaxNoteLength = 147;
inline constexpr std::size_t kMaxEngineVolumeLength = 6;
inline constexpr std::size_t kMaxMagicLength = 7;
inline constexpr std::size_t kMaxPasswordCodeLength = 16;

// One map offered for storage. Texts are code page 1251, trimmed.
struct UploadRequest {
  std::string author;
  std::string vehicle;
  std::string note;
  std::string engineVolume;
  std::string magic;
  std::string passwordCode;  // as `EncodeString` coded it; empty for a map without password
  Bytes image;               // kUploadImageSize bytes
};

struct UploadParse {
  bool ok = false;
  UploadRequest request;
  std::string_view error;  // one of the service's texts when not ok
};

// Reads an upload body: the decimal length L of the header, the header of L characters
//   "$#" author "$#" vehicle "$#" note "$#" volume "$#" magic "$#" password code "$"
// and exactly kUploadImageSize bytes of map image. Refused: any other shape or size, an empty
// author, vehicle make, note or engine volume (blanks count as empty), a field longer than its
// limit, control characters or list markers in a field (they would break every client's list),
// and a password code that is not upper-case hexadecimal pairs.
[[nodiscard]] UploadParse parseUploadBody(std::string_view body);

// True when the text can stand as a field value in a list answer: no control characters, no
// "$" or "#", and none of the markers "<div>", "</div>", "%%%", "&&&", "*&", "&*".
[[nodiscard]] bool fieldTextAllowed(std::string_view text);

}  // namespace zelt::repo
