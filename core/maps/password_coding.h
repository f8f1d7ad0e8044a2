#pragma once

#include <string>
#include <string_view>

namespace zelt {

// The map password as a .zfd file stores it: the 8-bit characters from the last to the first,
// each as two upper-case hexadecimal digits ("abc" → "636261"). There is no key: this only
// keeps the password from being read at a glance.
[[nodiscard]] std::string EncodeString(std::string_view text);

// Reverses `EncodeString`, reading pairs from the end toward the front; of a text of odd length
// the first digit is lost. A pair that is not two hexadecimal digits gives no character.
[[nodiscard]] std::string DecodeString(std::string_view coded);

}  // namespace zelt
