/*
 * Copies at most one image's worth of bytes into a zero-filled buffer, loads it as the map image
 * and records whether its magic is accepted.
 */
#include "maps/zfd_reader.h"

#include <algorithm>

namespace zelt {

ZfdFile readZfd(std::span<const std::uint8_t> fileBytes) {
  Bytes padded(kMapImageSize, 0);
  std::copy_n(fileBytes.begin(), std::min(fileBytes.size(), kMapImageSize), padded.begin());
  ZfdFile file;
  (void)file.image.setFromImage(padded);
  file.magicAccepted = mapMagicAccepted(file.image.header());
  return file;
}

}  // namespace zelt
