#pragma once

#include <cstdint>
#include <vector>

namespace zelt {

using Bytes = std::vector<std::uint8_t>;

}  // namespace zelt
