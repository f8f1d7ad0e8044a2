#pragma once

#include "maps/calibration_set.h"
#include "params/param_image.h"
#include "params/param_values.h"

// What a new simulated controller holds before anything was written to it: a believable engine
// rather than an empty memory. A map file given with --map replaces both.
namespace zelt::sim {

// The parameters the factory image is packed from: four cylinders, idle at 850 rpm, the rev
// limit at 5900 rpm, a crank wheel of 132 teeth with 66 from top dead centre to the mark, the
// temperature sensor on, idle speed support on; everything else at the parameters window's
// design values.
[[nodiscard]] ParamValues factoryParamValues();

// The 64-byte image: the parameters window's start-up bytes (byte 1, the idle valve output),
// the values above packed as the manager packs them, and the voltmeter switched on.
[[nodiscard]] ParamImage factoryParams();

// The advance curves of a small petrol engine, in whole and half degrees:
// - load curves: the advance the simulated engine likes best, rising with engine speed up to a
//   plateau and falling as the load grows (curve 1 light load, curve 16 full load); the gas
//   characteristics 3° more (gas burns slower), the second set of each fuel 2° less (a
//   low-octane fuel);
// - start curve 5° at cranking speed rising to 15°;
// - idle curve: more advance below 850 rpm to catch a stalling engine, less above it;
// - temperature correction: more advance on a cold engine, less on a hot one;
// - dwell: the "Модуль" preset.
[[nodiscard]] CalibrationSet factoryCalibration();

}  // namespace zelt::sim
