/*
 * Shrinks a picture drawn at k times the display size by averaging each k × k block per colour
 * channel, checking every size first so that a failure writes nothing.
 */
#include "gauge/gauge_antialias.h"

#include <cstddef>

namespace zelt {

bool averageDown(std::span<const std::uint32_t> work, int width, int height, int k,
                 std::span<std::uint32_t> display) {
  if (k < 1 || width < 0 || height < 0) return false;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const auto kk = static_cast<std::size_t>(k);
  if (work.size() < w * h) return false;
  const std::size_t outW = w / kk;
  const std::size_t outH = h / kk;
  if (display.size() < outW * outH) return false;
  const std::uint32_t count = static_cast<std::uint32_t>(kk * kk);
  for (std::size_t oy = 0; oy < outH; ++oy) {
    for (std::size_t ox = 0; ox < outW; ++ox) {
      std::uint32_t red = 0;
      std::uint32_t green = 0;
      std::uint32_t blue = 0;
      for (std::size_t dy = 0; dy < kk; ++dy) {
        // Row dy of the block under output pixel (ox, oy): work rows lie w pixels apart with no
        // padding.
        const std::uint32_t* row = work.data() + (oy * kk + dy) * w + ox * kk;
        for (std::size_t dx = 0; dx < kk; ++dx) {
          red += (row[dx] >> 16) & 0xFFU;
          green += (row[dx] >> 8) & 0xFFU;
          blue += row[dx] & 0xFFU;
        }
      }
      // Work alpha is dropped; for k = 2 and reds 10, 20, 30, 41 the sum 101 / 4 gives 25.
      display[oy * outW + ox] = 0xFF000000U | ((red / count) << 16) | ((green / count) << 8) | (blue / count);
    }
  }
  return true;
}

}  // namespace zelt
