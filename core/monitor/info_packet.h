#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "monitor/clock.h"
#include "monitor/telemetry_record.h"

namespace zelt {

// Length of the info packet that follows the telemetry reply code.
inline constexpr std::size_t kInfoPacketSize = 19;

// The MAP sensor settings of the settings window that turn the sensor voltage into kPa.
struct MapSensorSettings {
  double slope = 20.9;   // `Naklon_DAD`, kPa per volt
  double offset = 0.6;   // `Smesch_DAD`, volts
  int maxKpa = 105;      // `MaxkPa`, top of the pressure scale
  bool inverse = false;  // `HarType`: the sensor falls as the pressure rises
};

// What the decoder takes from outside the packet.
struct TelemetryInputs {
  MapSensorSettings mapSensor;
  double vehicleSpeed = 0;      // km/h, from the GPS receiver
  std::int32_t labelCount = 0;  // the recorder's label counter
};

// Decodes one info packet into `record` and stamps it with the clock's local time. Every field
// is written except the engine speed, which keeps its previous value when the period code is 0
// (an engine too slow to measure). A payload shorter than the packet is ignored: the record is
// left as it was and the result is false. Bytes beyond the packet are not looked at.
bool InfoPacketProcess(std::span<const std::uint8_t> payload, const TelemetryInputs& inputs,
                       const Clock& clock, TelemetryRecord& record);

// The manifold pressure in kPa for a MAP sensor voltage: slope × (offset + V), truncated toward
// zero, taken as its absolute value, and subtracted from MaxkPa for an inverse sensor.
[[nodiscard]] double manifoldPressureKpa(const MapSensorSettings& settings, double sensorVoltage);

// The GPS speed field as a number of km/h. Empty text reads as 0; "." and "," both serve as the
// decimal separator. Text that is not a finite number (a sentence whose empty fields shifted the
// speed out of its place) also reads as 0 rather than stopping the decoding.
[[nodiscard]] double vehicleSpeedFromGpsText(std::string_view text);

}  // namespace zelt
