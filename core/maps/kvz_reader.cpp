/*
 * Splits a flat byte image into sixteen 16-byte load curves at offsets 0..255, then a start curve
 * at 256 and an idle curve at 288. Bytes past the input's end read as zero, so input of any length
 * fills a whole KvzFile.
 */
#include "maps/kvz_reader.h"

#include <cstddef>

namespace zelt {
namespace {

constexpr std::size_t kStartOffset = 256;
constexpr std::size_t kIdleOffset = 288;  // 272..287 hold something this program does not use

void copyCurve(std::span<const std::uint8_t> bytes, std::size_t offset,
               std::array<std::uint8_t, kKvzCurvePoints>& to) {
  for (std::size_t k = 0; k < to.size(); ++k) {
    to[k] = offset + k < bytes.size() ? bytes[offset + k] : 0;
  }
}

}  // namespace

KvzFile readKvz(std::span<const std::uint8_t> fileBytes) {
  KvzFile file;
  for (std::size_t n = 0; n < file.load.size(); ++n) {
    copyCurve(fileBytes, n * kKvzCurvePoints, file.load[n]);
  }
  copyCurve(fileBytes, kStartOffset, file.start);
  copyCurve(fileBytes, kIdleOffset, file.idle);
  return file;
}

}  // namespace zelt
