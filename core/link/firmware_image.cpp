#include "link/firmware_image.h"

namespace zelt {

Bytes buildFirmwareImage(std::span<const std::uint8_t> file) {
  Bytes image;
  image.reserve(file.size() + file.size() / 64);
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    image.push_back(file[i]);
    sum = static_cast<std::uint8_t>(sum + file[i]);
    if (i % 64 == 63) {
      image.push_back(sum);
      sum = 0;
    }
  }
  return image;
}

}  // namespace zelt
