#pragma once

#include <array>
#include <string_view>

namespace zelt {

// One entry of the settings window's MAP sensor model list: the sensor's fixed description
// and the top of the pressure scale it can reach.
struct MapSensorModel {
  std::string_view name;  // shown in `Model_DAD`
  bool inverse;           // `HarType`
  double slope;           // `Naklon_DAD`, kPa per volt
  double offset;          // `Smesch_DAD`, volts
  int pressureLimit;      // maximum of `MaxkPa`, kPa
};

inline constexpr std::array<MapSensorModel, 3> kMapSensorModels = {{
    {"Неизвестный", false, 0.0, 0.0, 260},
    {"ДАД Zelt", false, 50.0, 0.25, 260},
    {"ДАД 45.3829", false, 20.9, 0.6, 110},
}};
inline constexpr int kUnknownMapSensorModel = 0;
inline constexpr int kDefaultMapSensorModel = 2;  // "ДАД 45.3829"
inline constexpr int kMinMaxKpa = 100;

// The model of a list index; an index out of range (a damaged settings file) reads as the
// default model rather than as garbage.
[[nodiscard]] const MapSensorModel& mapSensorModel(int index);

// The sensor fields that are the user's own: only a sensor of unknown make is described by hand.
[[nodiscard]] inline bool mapSensorFieldsEditable(int modelIndex) {
  return modelIndex == kUnknownMapSensorModel;
}

// The choices of the tachometer's top speed: the last six points of the 27-point RPM grid,
// highest first. Choice i hides the top i points of the load curves in the map editor.
inline constexpr int kMaxRpmChoiceCount = 6;
inline constexpr int kDefaultMaxRpmChoice = 4;  // "6510", for a list left without a choice
[[nodiscard]] int maxRpmChoice(int index);

}  // namespace zelt
