#pragma once

#include <string_view>

#include "util/bytes.h"

namespace zelt {

// Standard Base64 with "=" as the fill character. Line breaks and other white space are skipped;
// the fill may be left out. False (and `out` empty) on any other character, on text after the
// fill, or on a length that no byte sequence encodes to.
[[nodiscard]] bool decodeBase64(std::string_view text, Bytes& out);

}  // namespace zelt
