#pragma once

#include <array>

#include "maps/calibration_set.h"

namespace zelt {

// Items of the dwell choice `Nakopl`, in their order.
enum class DwellChoice { Manual, Module, Switch };

inline constexpr int kDwellPresetPoints = 16;
// Dwell times in ms at 5000, 6000, …, 20000 mV.
inline constexpr std::array<double, kDwellPresetPoints> kModuleDwellPreset = {17, 13, 10,  8, 6, 5, 4, 3.5,
                                                                              3,  3,  2.5, 2, 2, 2, 2, 2};
inline constexpr std::array<double, kDwellPresetPoints> kSwitchDwellPreset = {
    30, 25, 21, 18, 16, 14, 12, 11, 10, 9, 8.5, 8, 7.5, 7, 7, 7};

// Writes positions 0..15 of the dwell slot for "Модуль" and "Коммутатор"; "Ручное" leaves the
// curve as it is. True when the curve was written.
bool applyDwellPreset(CalibrationSet& set, DwellChoice choice);

}  // namespace zelt
