#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelt {

// The controller's 64 system-parameter bytes, one copy for the whole run (inside the map image).
inline constexpr std::size_t kParamImageSize = 64;
using ParamImage = std::array<std::uint8_t, kParamImageSize>;

}  // namespace zelt
