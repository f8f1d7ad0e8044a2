#pragma once

#include <cstdint>
#include <span>

// The anti-aliasing reduction: the work picture is drawn at k times the control's size
// and each display pixel is, per colour channel, the integer mean of the k × k block of work pixels
// it covers (the sum divided by k², truncated).
namespace zelt {

// Pixels are 32-bit 0xAARRGGBB words, rows top to bottom without padding (a QImage of format RGB32
// with a tightly packed stride, for instance). The output has (width / k) × (height / k) pixels with
// alpha 0xFF; partial blocks at the right and bottom edges are dropped. Returns false, writing
// nothing, when k < 1, the sizes do not match the spans, or the output span is too small.
bool averageDown(std::span<const std::uint32_t> work, int width, int height, int k,
                 std::span<std::uint32_t> display);

}  // namespace zelt
