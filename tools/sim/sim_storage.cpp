/*
 * Moves the simulated controller's calibration and parameters between it and a map image file.
 * Loading copies only those two parts out of the file's image. Saving starts from the existing
 * file's image when it can be read, so the rest of the image survives, then writes the result
 * atomically.
 */
#include "sim_storage.h"

#include "maps/map_image.h"
#include "util/atomic_file.h"

namespace zelt::sim {

bool loadSimMap(const std::filesystem::path& path, SimController& sim, std::string& error) {
  Bytes bytes;
  if (!readWholeFile(path, bytes, error)) {
    return false;
  }
  MapImage image;
  // Bytes past kMapImageSize are ignored. A shorter file, or one that setFromImage rejects, leaves
  // the controller unchanged.
  if (bytes.size() < kMapImageSize || !image.setFromImage(std::span(bytes).first(kMapImageSize))) {
    error = path.string() + ": not a map file of " + std::to_string(kMapImageSize) + " bytes";
    return false;
  }
  sim.calibration() = image.calibration();
  sim.params() = image.params();
  return true;
}

bool saveSimMap(const std::filesystem::path& path, SimController& sim, std::string& error) {
  MapImage image;
  Bytes existing;
  std::string ignored;
  // Keep the file info of an existing map; only the curves and parameters change.
  if (readWholeFile(path, existing, ignored) && existing.size() >= kMapImageSize) {
    (void)image.setFromImage(std::span(existing).first(kMapImageSize));
  }
  image.calibration() = sim.calibration();
  image.params() = sim.params();
  const auto result = writeFileAtomically(path, image.image());
  if (!result.ok) {
    error = result.error;
  }
  return result.ok;
}

}  // namespace zelt::sim
