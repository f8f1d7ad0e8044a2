#pragma once

#include <cstdint>
#include <span>

namespace zelt {

// CRC-32 as zip and PNG use it (polynomial 0x04C11DB7, reflected, initial and final XOR all
// ones): "123456789" gives 0xCBF43926.
[[nodiscard]] std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace zelt
