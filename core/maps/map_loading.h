#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "maps/calibration_set.h"
#include "maps/map_file_format.h"
#include "maps/map_image.h"

namespace zelt {

// What the user chose to take from a map file.
struct MapLoadSelection {
  // One flag per curve slot; slots 68..208 have no control and stay set.
  std::array<bool, kSlotCount> slotFlags{};
  bool systemParams = false;    // take the parameter image (.zfd only)
  int kvzTarget = 0;            // load characteristic 0..3 that receives a .kvz file
  int shownCharacteristic = 0;  // the editor shows it after a .zfd or .z5u load

  MapLoadSelection() { slotFlags.fill(true); }
};

struct MapLoadResult {
  // The file could not be read; nothing was loaded and the user sees this text.
  std::string error;
  // Messages to show, in order (the format message).
  std::vector<std::string> messages;
  // The parameter image was replaced: the parameters window must unpack it.
  bool paramsReplaced = false;
  // The .zfd magic was wrong, so the parameter image was left out whatever the selection said.
  bool paramsExcluded = false;
  // The characteristic the editor's selector moves to, when the load names one.
  std::optional<int> editorCharacteristic;
  // At least one curve the controller holds (slots 0..67) was taken from the file.
  bool curvesTaken = false;
  // The editor's change of characteristic runs (after every load attempt but a failed read).
  bool refreshEditor = false;
};

// Takes the selected data of a map file's bytes into the map image. Values are stored as the
// file has them, unclamped. A .zfd file replaces the four text fields but keeps the magic and
// the password of the map in memory.
[[nodiscard]] MapLoadResult loadSelectedMapData(MapImage& map, MapFileFormat format,
                                                std::span<const std::uint8_t> fileBytes,
                                                const MapLoadSelection& selection);

// The same for a file, its format chosen by the name's ending. Only as many bytes as the
// format holds are read.
[[nodiscard]] MapLoadResult loadSelectedMapFile(MapImage& map, const std::filesystem::path& fileName,
                                                const MapLoadSelection& selection);

}  // namespace zelt
