#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zelt {

// A "KVRN-LT" file: one load characteristic over a coarser grid of its own, one unsigned byte
// per value in half degrees.
inline constexpr int kKvzCurvePoints = 16;
inline constexpr int kKvzLoadCurves = 16;

struct KvzFile {
  std::array<std::array<std::uint8_t, kKvzCurvePoints>, kKvzLoadCurves> load{};  // load curve n at n − 1
  std::array<std::uint8_t, kKvzCurvePoints> start{};                             // over the foreign idle grid
  std::array<std::uint8_t, kKvzCurvePoints> idle{};                              // over the foreign idle grid
};

// The file has no header to check. A file shorter than its 304 bytes reads its missing bytes
// as zeros, as the other formats do.
[[nodiscard]] KvzFile readKvz(std::span<const std::uint8_t> fileBytes);

}  // namespace zelt
