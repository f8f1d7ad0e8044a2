#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "util/bytes.h"

namespace zelt {

struct FileWriteResult {
  bool ok = false;
  std::string error;  // what went wrong, for the user; empty on success
};

// Writes `bytes` to a temporary file in the target's folder and renames it over the target
// only once everything was written and flushed to the disk, so a failure (disk full, pulled
// power lead) never leaves a truncated file in place of the previous good one.
[[nodiscard]] FileWriteResult writeFileAtomically(const std::filesystem::path& target,
                                                  std::span<const std::uint8_t> bytes);

// Reads a whole file; false when it cannot be opened or read.
[[nodiscard]] bool readWholeFile(const std::filesystem::path& path,
                                 Bytes& out, std::string& error);

}  // namespace zelt
