/*
 * Holds the fixed x grids that curves are plotted and edited against, and maps an AxisGrid value
 * to its point table. Each grid is a constexpr array, and axisGridPoints hands out a span over it,
 * so callers read the points in place. The RPM grids rise from low speed to high, the temperature
 * grid goes in steps of 10 and the voltage grid in steps of 1000.
 */
#pragma once

#include <array>
#include <span>

namespace zelt {

// The fixed x tables of the curves. They are constants of the system and never stored.
enum class AxisGrid { RpmA, RpmB, Temperature, Voltage };

// 27 points, one per curve position; the top ones are the points a lower tachometer choice hides.
inline constexpr std::array<double, 27> kRpmGridA = {610,  651,  698,  751,  814,  888,  977,  1085,  1221,
                                                     1395, 1628, 1953, 2441, 2604, 2790, 3005, 3255,  3551,
                                                     3906, 4340, 4883, 5580, 6510, 7813, 9766, 13021, 19531};

// 18 points, used by the start and idle curves (characteristics 4 and 5).
inline constexpr std::array<double, 18> kRpmGridB = {476, 500, 526,  556,  588,  625,  667,  714,  769,
                                                     833, 909, 1000, 1111, 1250, 1429, 1667, 2000, 2500};

inline constexpr std::array<double, 16> kTemperatureGrid = {-30, -20, -10, 0,  10, 20,  30,  40,
                                                            50,  60,  70,  80, 90, 100, 110, 120};

inline constexpr std::array<double, 16> kVoltageGrid = {5000,  6000,  7000,  8000,  9000,  10000,
                                                        11000, 12000, 13000, 14000, 15000, 16000,
                                                        17000, 18000, 19000, 20000};

// Grids of the .kvz files, used only to resample their curves onto the grids above.
inline constexpr std::array<double, 16> kForeignRpmGrid = {600,  720,  840,  990,  1170, 1380, 1650, 1950,
                                                           2310, 2730, 3210, 3840, 4530, 5370, 6360, 7500};
inline constexpr std::array<double, 16> kForeignIdleGrid = {200, 240, 280, 320, 360, 400, 440, 480,
                                                            520, 560, 600, 640, 680, 720, 760, 800};

// The span covers the whole table; callers that show fewer points cut it themselves.
[[nodiscard]] constexpr std::span<const double> axisGridPoints(AxisGrid grid) {
  switch (grid) {
    case AxisGrid::RpmA: return kRpmGridA;
    case AxisGrid::RpmB: return kRpmGridB;
    case AxisGrid::Temperature: return kTemperatureGrid;
    case AxisGrid::Voltage: return kVoltageGrid;
  }
  // Reached only for a value outside the four enumerators, which falls back to the first RPM grid.
  return kRpmGridA;
}

}  // namespace zelt
