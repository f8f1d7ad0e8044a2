#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zelt {

// The free edition's map file: little-endian numbers, single-precision curves.
inline constexpr std::int32_t kZ5uFormatNumber = 4;
inline constexpr int kZ5uSingleCurvePoints = 21;
inline constexpr int kZ5uLoadCurvePoints = 25;
inline constexpr int kZ5uLoadCurves = 64;

struct Z5uFile {
  std::int32_t format = 0;
  std::int32_t unused = 0;
  std::array<float, kZ5uSingleCurvePoints> start{};
  std::array<float, kZ5uSingleCurvePoints> idle{};
  std::array<std::array<float, kZ5uLoadCurvePoints>, kZ5uLoadCurves> load{};  // in slot order 0..63

  [[nodiscard]] bool formatAccepted() const { return format == kZ5uFormatNumber; }
};

// Bytes missing at the end of a short file read as zeros.
[[nodiscard]] Z5uFile readZ5u(std::span<const std::uint8_t> fileBytes);

}  // namespace zelt
