// Every map file reader through selective loading: the first byte picks the format and the
// selection, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "maps/map_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  static const zelt::MapFileFormat formats[] = {zelt::MapFileFormat::Zfd, zelt::MapFileFormat::Z5u,
                                                zelt::MapFileFormat::Kvz, zelt::MapFileFormat::Unknown};
  zelt::MapImage map;
  zelt::MapLoadSelection selection;
  selection.systemParams = (data[0] & 4) != 0;
  selection.kvzTarget = (data[0] >> 3) & 3;
  selection.shownCharacteristic = (data[0] >> 5) & 3;
  if ((data[0] & 0x80) != 0) {
    selection.slotFlags[5] = false;
  }
  (void)zelt::loadSelectedMapData(map, formats[data[0] & 3], std::span(data + 1, size - 1), selection);
  (void)map.image();
  return 0;
}
