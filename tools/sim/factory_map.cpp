#include "factory_map.h"

#include <algorithm>
#include <cmath>

#include "engine_model.h"
#include "maps/axis_grids.h"
#include "maps/curve_interpolation.h"
#include "maps/dwell_presets.h"
#include "params/options_add.h"
#include "params/param_pack.h"

namespace zelt::sim {
namespace {

// Down to the half degree the controller's tables hold, so the curves survive the wire unchanged.
double halfDegrees(double value) {
  return std::floor(value * 2) / 2;
}

}  // namespace

ParamValues factoryParamValues() {
  ParamValues v;  // the window's design values: 4 cylinders, 850 and 5900 rpm, 132/66 teeth, ...
  v.EnableDT = true;
  // The simulated sensor gives 4.5 V − 35 mV per °C: 20 °C and 90 °C.
  v.DTColdLevel = 3.8;
  v.DTHotLevel = 1.35;
  v.DTHHon = 60;
  v.RPMHHOn = true;
  return v;
}

ParamImage factoryParams() {
  ParamImage image{};
  applyStartupDefaults(image);
  PackEEPROM(factoryParamValues(), image);
  OptionsAddValues options = readOptionsAdd(image);
  options.EnableV = true;
  writeOptionsAdd(options, image);
  return image;
}

CalibrationSet factoryCalibration() {
  CalibrationSet set;
  for (int characteristic = 0; characteristic < 4; ++characteristic) {
    const double fuel = characteristic % 2 == 1 ? 3.0 : 0.0;
    const double secondSet = characteristic >= 2 ? -2.0 : 0.0;
    for (int curve = 1; curve <= 16; ++curve) {
      const int slot = CalibrationSet::slotOf(characteristic, curve);
      for (int k = 0; k < kPointCount; ++k) {
        const double best = bestAdvance(kRpmGridA[static_cast<std::size_t>(k)], curve);
        set.setValue(slot, k, halfDegrees(std::clamp(best + fuel + secondSet, 0.0, 60.0)));
      }
    }
  }
  // The idle curve through a few points over the slow speed grid.
  constexpr double kIdleRpm[] = {476, 667, 850, 1111, 1667, 2500};
  constexpr double kIdleAdvance[] = {20, 18, 13, 11, 12, 16};
  for (std::size_t k = 0; k < kRpmGridB.size(); ++k) {
    const double rpm = kRpmGridB[k];
    set.setValue(kStartSlot, static_cast<int>(k),
                 halfDegrees(std::clamp(5 + (rpm - 476) * 0.006, 5.0, 15.0)));
    set.setValue(kIdleSlot, static_cast<int>(k),
                 halfDegrees(Line_interpolate(kIdleRpm, kIdleAdvance, 6, rpm)));
  }
  constexpr double kTemperature[16] = {6, 5, 4, 3, 2.5, 2, 1.5, 1, 0.5, 0, 0, 0, 0, -1, -2, -3};
  for (int k = 0; k < 16; ++k) set.setValue(kTemperatureSlot, k, kTemperature[k]);
  applyDwellPreset(set, DwellChoice::Module);
  return set;
}

}  // namespace zelt::sim
