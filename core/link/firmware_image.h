#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "util/bytes.h"

namespace zelt {

inline constexpr std::size_t kFirmwareBlockSize = 65;  // 64 file bytes and their checksum
inline constexpr std::size_t kFirmwareFileBlock = 64;
// A firmware image is a few tens of kilobytes; a file this large is not one.
inline constexpr std::size_t kMaxFirmwareFileSize = 4 * 1024 * 1024;

// Why a file of this size cannot be firmware for the controller, as the message to show (the
// file's name in it); nothing when it can. The boot loader takes the image in blocks of 64 file
// bytes and their checksum, so a file must be a whole number of them: a final part without a
// checksum could not be checked by the boot loader. The content is not looked at.
[[nodiscard]] std::optional<std::string> firmwareFileProblem(std::string_view fileName, std::size_t size);

// The file's bytes with one checksum byte (sum modulo 256) after every 64 file bytes; a final
// part of fewer than 64 bytes is copied without a checksum.
[[nodiscard]] Bytes buildFirmwareImage(std::span<const std::uint8_t> file);

}  // namespace zelt
