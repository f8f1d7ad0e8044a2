/*
 * Saves a map image by handing its bytes to the atomic file writer, passing the writer's error
 * through or returning the saved-file text.
 */
#include "maps/zfd_writer.h"

#include "text/maps_texts.h"
#include "util/atomic_file.h"

namespace zelt {

MapSaveResult SaveDataToFile(const MapImage& image, const std::filesystem::path& fileName) {
  const Bytes bytes = image.image();
  const FileWriteResult written = writeFileAtomically(fileName, bytes);
  if (!written.ok) {
    return {false, written.error};
  }
  return {true, std::string(kMapFileSavedText)};
}

}  // namespace zelt
