/*
 * Fills the dwell slot from a fixed 16-point table for the Module or Switch choice; any other
 * choice writes nothing.
 */
#include "maps/dwell_presets.h"

namespace zelt {

bool applyDwellPreset(CalibrationSet& set, DwellChoice choice) {
  if (choice != DwellChoice::Module && choice != DwellChoice::Switch) {
    return false;
  }
  const auto& values = choice == DwellChoice::Module ? kModuleDwellPreset : kSwitchDwellPreset;
  for (int i = 0; i < kDwellPresetPoints; ++i) {
    set.setValue(kDwellSlot, i, values[static_cast<std::size_t>(i)]);
  }
  return true;
}

}  // namespace zelt
