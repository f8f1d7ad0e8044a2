#pragma once

#include <cstdint>
#include <span>

namespace zelt::repo {

// The coded password of a map image starts at offset 205 and runs to its NUL, which an
// 8-character password puts at 221, inside the reserved bytes.
inline constexpr std::size_t kImagePasswordOffset = 205;
inline constexpr std::size_t kImagePasswordFieldEnd = 217;  // first reserved byte
inline constexpr std::size_t kImagePasswordLastByte = 221;

// Removes the coded password from a map image, leaving what an empty password leaves: a NUL at
// 205, spaces in the rest of the 12-byte field and zeros in the reserved bytes, over every byte
// the code and its NUL used. A code with no NUL up to 221 is treated as filling all of 205..221.
// Nothing else changes; an image too short to hold the field is left alone.
void blankPasswordCode(std::span<std::uint8_t> image);

}  // namespace zelt::repo
