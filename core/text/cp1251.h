#pragma once

#include <string>
#include <string_view>

namespace zelt {

// The controller, the map files and the logs carry 8-bit text in code page 1251;
// the rest of the program works in UTF-8.

// Every byte maps to one character; bytes with no character in the code page (0x98) become U+FFFD.
[[nodiscard]] std::string cp1251ToUtf8(std::string_view bytes);

// Characters that the code page cannot hold, and malformed UTF-8, become `replacement`.
[[nodiscard]] std::string utf8ToCp1251(std::string_view utf8, char replacement = '?');

// Upper case within code page 1251: Latin a..z and Cyrillic а..я, ё, and the other
// lower-case letters of the code page; every other byte is kept.
[[nodiscard]] std::string cp1251ToUpper(std::string_view bytes);

}  // namespace zelt
