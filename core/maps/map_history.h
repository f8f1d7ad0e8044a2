#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "maps/map_image.h"
#include "util/bytes.h"

namespace zelt {

// Parts of the map image a history step takes in (bit flags).
enum MapPart : unsigned {
  kMapPartFileInfo = 1U,  // the 720 header bytes
  kMapPartCurves = 2U,    // the curve array
  kMapPartParams = 4U,    // the parameter image
  kMapPartsEdited = kMapPartFileInfo | kMapPartCurves,
  kMapPartsAll = kMapPartFileInfo | kMapPartCurves | kMapPartParams,
};

// One step of the map's history: only the byte runs of the map image that the step changed,
// as the other side of the step has them. Swapping them with the image's bytes moves the image
// from one side of the step to the other, so one copy of the changed bytes serves both undo and
// redo, and a step that moves one point keeps a few dozen bytes rather than the whole image.
class MapChange {
 public:
  MapChange() = default;

  // The runs of `after` that differ from `before` within `parts`, kept as `before` has them.
  // Both images must be whole map images; otherwise the change is empty.
  [[nodiscard]] static MapChange between(std::span<const std::uint8_t> before,
                                         std::span<const std::uint8_t> after, unsigned parts);

  [[nodiscard]] bool empty() const { return m_runs.empty(); }
  // The parts with at least one changed byte.
  [[nodiscard]] unsigned parts() const { return m_parts; }
  // Heap bytes the step holds.
  [[nodiscard]] std::size_t memoryBytes() const;
  // Exchanges the kept bytes with the image's; false (nothing changed) for an image of the wrong size.
  bool swapWith(std::span<std::uint8_t> image);

 private:
  struct Run {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  std::vector<Run> m_runs;
  std::vector<std::uint8_t> m_bytes;
  unsigned m_parts = 0;
};

// Turns changes of the map image into history steps. It keeps the image as it was at the last
// step; a step is whatever changed since then. Changes the history does not follow (parameter
// bytes packed from the parameters window, curves the editor clamps as it draws them) are left
// out of a step unless its parts name them, and are never undone by one.
class MapHistoryRecorder {
 public:
  explicit MapHistoryRecorder(MapImage& map);

  // The change since the last step within `parts`; the recorder then takes the image as it is.
  [[nodiscard]] MapChange record(unsigned parts = kMapPartsEdited);
  // Takes the image as it is now without a step.
  void rebase();
  // Undoes or redoes a step on the map image; false when the image could not take it.
  bool apply(MapChange& change);

 private:
  MapImage& m_map;
  Bytes m_last;
};

}  // namespace zelt
