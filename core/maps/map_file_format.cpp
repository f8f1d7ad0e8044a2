/*
 * Picks a map file's layout from the end of its name, gives the bytes that layout needs, and reads
 * at most that many bytes from the file's start. A loader chains the three: it learns the format,
 * sizes the read by it, and gets back the bytes actually present or a message for the user.
 */
#include "maps/map_file_format.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "maps/map_image.h"
#include "text/maps_texts.h"

namespace zelt {

MapFileFormat mapFileFormatOf(const std::filesystem::path& fileName) {
  const std::string name = fileName.filename().string();
  if (name.size() < 3) {
    return MapFileFormat::Unknown;
  }
  // Only the last three characters count, and no dot is required: both "map.zfd" and "mapzfd" give
  // Zfd.
  const std::string_view ending = std::string_view(name).substr(name.size() - 3);
  if (ending == "zfd") return MapFileFormat::Zfd;
  if (ending == "z5u") return MapFileFormat::Z5u;
  if (ending == "kvz") return MapFileFormat::Kvz;
  return MapFileFormat::Unknown;
}

std::size_t mapFileLayoutSize(MapFileFormat format) {
  switch (format) {
    case MapFileFormat::Zfd: return kMapImageSize;
    case MapFileFormat::Z5u: return 6576;
    case MapFileFormat::Kvz: return 304;
    case MapFileFormat::Unknown: return 0;
  }
  return 0;
}

bool readFileHead(const std::filesystem::path& path, std::size_t maxBytes, Bytes& out, std::string& error) {
  out.clear();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = std::string(kFileOpenFailedText) + " \"" + path.string() + "\": " + std::strerror(EISDIR);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = std::string(kFileOpenFailedText) + " \"" + path.string() + "\": " + std::strerror(errno);
    return false;
  }
  out.resize(maxBytes);
  file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(maxBytes));
  if (file.bad()) {
    error = std::string(kFileReadFailedText) + " \"" + path.string() + "\"";
    out.clear();
    return false;
  }
  // A file shorter than maxBytes sets eof and fail but not bad, so it still succeeds: a 200-byte
  // file read with a limit of 304 leaves out at 200 bytes.
  out.resize(static_cast<std::size_t>(file.gcount()));
  return true;
}

}  // namespace zelt
