#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "util/bytes.h"

namespace zelt {

enum class MapFileFormat { Unknown, Zfd, Z5u, Kvz };

// By the last three characters of the file name, compared exactly: "zfd", "z5u", "kvz".
// Any other ending (upper-case "ZFD" included) is not a map file and loads nothing.
[[nodiscard]] MapFileFormat mapFileFormatOf(const std::filesystem::path& fileName);

// Bytes of each layout; a reader never needs more than this from a file.
[[nodiscard]] std::size_t mapFileLayoutSize(MapFileFormat format);

// Reads at most `maxBytes` from the start of a file, so that a huge file named like a map
// costs no more memory than a real one. False, with a message for the user, when the file
// cannot be opened or read.
[[nodiscard]] bool readFileHead(const std::filesystem::path& path, std::size_t maxBytes, Bytes& out,
                                std::string& error);

}  // namespace zelt
