/*
 * Finds the coded password's NUL, then overwrites those bytes as an empty password would: spaces
 * inside the field, zeros beyond.
 */
#include "password_blanking.h"

namespace zelt::repo {

void blankPasswordCode(std::span<std::uint8_t> image) {
  if (image.size() <= kImagePasswordLastByte) {
    return;
  }
  std::size_t last = kImagePasswordLastByte;
  for (std::size_t i = kImagePasswordOffset; i <= kImagePasswordLastByte; ++i) {
    if (image[i] == 0) {
      last = i;
      break;
    }
  }
  image[kImagePasswordOffset] = 0;
  for (std::size_t i = kImagePasswordOffset + 1; i <= last; ++i) {
    image[i] = i < kImagePasswordFieldEnd ? ' ' : 0;
  }
}

}  // namespace zelt::repo
