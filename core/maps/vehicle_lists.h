#pragma once

#include <array>
#include <string_view>

namespace zelt {

// The choices of the bulk operations window's vehicle make and engine volume lists, in their
// order (UTF-8). "XIN KAI " ends with a space.
inline constexpr std::size_t kVehicleMakeCount = 280;
inline constexpr std::size_t kEngineVolumeCount = 66;

extern const std::array<std::string_view, kVehicleMakeCount> kVehicleMakes;
// 50 to 550 cm³ in steps of 50, then 600 to 6000 in steps of 100.
extern const std::array<std::string_view, kEngineVolumeCount> kEngineVolumes;

}  // namespace zelt
