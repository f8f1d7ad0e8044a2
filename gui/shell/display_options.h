#pragma once

#include "monitor/info_packet.h"

namespace zelt {

// The options of the settings window that other windows read. The settings window owns the
// values and announces every change through AppContext::optionsChanged.
struct DisplayOptions {
  MapSensorSettings mapSensor;  // `Naklon_DAD`, `Smesch_DAD`, `MaxkPa`, `HarType`
  int maxRpmVisibleIndex = 0;   // `MaxRPMVisible`: 0 "19531" .. 5 "5580" = hidden top points
  int maxRpmVisible = 19531;    // its engine speed
  int visualDevice = 1;         // `VisualDevice`: 0 "Низкое", 1 "Среднее", 2 "Высокое"
  bool averRpm = false;         // `AverRPM`
  int averRpmData = 2;          // `AverRPMData`, 1..10
  bool noGraph = false;         // `NoGraph`
  bool clearGraphOnline = false;  // `ClearGraphOnline`
  bool saveUozInLog = false;    // `SaveUOZInLog`
  bool oscill = false;          // `Oscill`: the analyzer runs
  bool gpsOn = false;           // `GPSOn`
};

}  // namespace zelt
