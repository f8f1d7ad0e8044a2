/*
 * Checks whether a file's size can hold controller firmware and builds the boot loader's image
 * from its bytes, adding one checksum byte (sum modulo 256) after each block of 64 file bytes.
 */
#include "link/firmware_image.h"

#include "text/link_texts.h"

namespace zelt {

Bytes buildFirmwareImage(std::span<const std::uint8_t> file) {
  Bytes image;
  image.reserve(file.size() + file.size() / 64);
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    image.push_back(file[i]);
    sum = static_cast<std::uint8_t>(sum + file[i]);
    // Index 63 of each block ends it, so a 128-byte file gives 130 bytes, with checksums after
    // file bytes 63 and 127.
    if (i % 64 == 63) {
      image.push_back(sum);
      sum = 0;
    }
  }
  return image;
}

std::optional<std::string> firmwareFileProblem(std::string_view fileName, std::size_t size) {
  const std::string name(fileName);
  if (size == 0) {
    return texts::kFirmwareFileEmpty + name;
  }
  if (size > kMaxFirmwareFileSize) {
    return texts::kFirmwareFileTooLarge + name;
  }
  // A 100-byte file fails here.
  if (size % kFirmwareFileBlock != 0) {
    return texts::kFirmwareFileNotBlocksPrefix + name + texts::kFirmwareFileNotBlocksMiddle +
           std::to_string(size) + texts::kFirmwareFileNotBlocksSuffix;
  }
  return std::nullopt;
}

}  // namespace zelt
