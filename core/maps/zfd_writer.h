#pragma once

#include <filesystem>
#include <string>

#include "maps/map_image.h"

namespace zelt {

struct MapSaveResult {
  bool ok = false;
  std::string message;  // "Файл сохранен." after a complete write, else the reason for the user
};

// Writes the 45928 bytes of the map image as a .zfd file. The parameter image is taken as it
// is: the caller packs the parameters window into it first. The file is replaced only once the
// new one is complete on the disk, so a failed save leaves the previous file as it was.
[[nodiscard]] MapSaveResult SaveDataToFile(const MapImage& image, const std::filesystem::path& fileName);

}  // namespace zelt
