#pragma once

#include <string>

#include "link/gps_input.h"

namespace zelt {

// Where the speed from a GPS receiver stands, for the settings window's status line.
enum class GpsState {
  Off,         // "Сигнал GPS" is not checked: sentences are not read
  PortClosed,  // checked, but the receiver's port is not open (not connected, or no receiver)
  NoFix,       // the port is open but no sentence with a valid fix has come
  Fix,         // the last sentence had a fix: its speed is in every telemetry record
};

[[nodiscard]] GpsState gpsState(bool gpsOn, bool portOpen, const GpsInput& gps);

// The status line: what the state means to the user, with the speed when there is a fix.
[[nodiscard]] std::string gpsStateText(GpsState state, const GpsInput& gps);

}  // namespace zelt
