#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "util/bytes.h"

namespace zelt {

inline constexpr std::size_t kFirmwareBlockSize = 65;  // 64 file bytes and their checksum

// The file's bytes with one checksum byte (sum modulo 256) after every 64 file bytes; a final
// part of fewer than 64 bytes is copied without a checksum.
[[nodiscard]] Bytes buildFirmwareImage(std::span<const std::uint8_t> file);

}  // namespace zelt
