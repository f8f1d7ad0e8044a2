#pragma once

#include <cstdint>
#include <span>

#include "maps/map_image.h"

namespace zelt {

// A .zfd map file is the map image byte for byte. A shorter file reads as if padded with
// zeros; bytes beyond the image are not part of it.
struct ZfdFile {
  MapImage image;
  bool magicAccepted = false;  // the magic's first two characters are "ZT" in either case
};

[[nodiscard]] ZfdFile readZfd(std::span<const std::uint8_t> fileBytes);

}  // namespace zelt
