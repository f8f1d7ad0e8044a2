/*
 * Turns settings-list indices into list entries; any out-of-range index reads as the default.
 */
#include "link/settings_options.h"

#include <cstddef>

#include "maps/axis_grids.h"

namespace zelt {

const MapSensorModel& mapSensorModel(int index) {
  if (index < 0 || index >= static_cast<int>(kMapSensorModels.size())) {
    index = kDefaultMapSensorModel;
  }
  return kMapSensorModels[static_cast<std::size_t>(index)];
}

int maxRpmChoice(int index) {
  if (index < 0 || index >= kMaxRpmChoiceCount) {
    index = kDefaultMaxRpmChoice;
  }
  // Counts from the grid's end: index 0 gives 19531, the default 4 gives 6510.
  return static_cast<int>(kRpmGridA[kRpmGridA.size() - 1 - static_cast<std::size_t>(index)]);
}

}  // namespace zelt
