#include "monitor/info_packet.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zelt {
namespace {

constexpr double kVoltsPerCodeStep = 0.0048828125;  // 5 V over 1024 steps
constexpr std::uint32_t kPeriodNumerator = 10'000'000;

std::uint16_t word(std::span<const std::uint8_t> p, std::size_t at) {
  return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

// A record field is a single; a value outside its range (only reachable through absurd settings)
// becomes the largest single of its sign instead of an undefined conversion.
float toSingle(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(v)) {
    return 0.0f;
  }
  if (v > kMax) {
    return std::numeric_limits<float>::max();
  }
  if (v < -kMax) {
    return std::numeric_limits<float>::lowest();
  }
  return static_cast<float>(v);
}

}  // namespace

double manifoldPressureKpa(const MapSensorSettings& settings, double sensorVoltage) {
  const double x = std::fabs(std::trunc(settings.slope * (settings.offset + sensorVoltage)));
  return settings.inverse ? static_cast<double>(settings.maxKpa) - x : x;
}

double vehicleSpeedFromGpsText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  std::string number(text);
  for (char& c : number) {
    if (c == ',') {
      c = '.';
    }
  }
  if (number.empty()) {
    return 0.0;
  }
  double value = 0.0;
  const char* first = number.data();
  const char* last = first + number.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec != std::errc() || end != last || !std::isfinite(value)) {
    return 0.0;
  }
  return value;
}

bool InfoPacketProcess(std::span<const std::uint8_t> payload, const TelemetryInputs& inputs,
                       const Clock& clock, TelemetryRecord& record) {
  if (payload.size() < kInfoPacketSize) {
    return false;
  }
  const auto p = payload.first(kInfoPacketSize);
  TelemetryRecord r;  // fields the packet does not feed are 0 in live operation
  r.modeByte = p[0];
  r.flagByte = p[1];
  r.errorByte = p[2];
  r.advanceAngle = static_cast<float>(p[4] * 0.5);
  r.loadPoint = static_cast<float>(p[5] * 0.0625 + 1.0);
  const std::uint16_t period = word(p, 6);
  r.periodCode = period;
  // No upper bound: the rev scale reaches 19531 rpm and the dials clamp what they draw.
  r.engineSpeed = period > 0 ? static_cast<float>(kPeriodNumerator / period) : record.engineSpeed;
  r.spareByte8 = p[8];
  r.spareByte9 = p[9];
  const double mapVoltage = word(p, 10) * kVoltsPerCodeStep;
  r.mapSensorVoltage = static_cast<float>(mapVoltage);
  r.manifoldPressure = toSingle(manifoldPressureKpa(inputs.mapSensor, mapVoltage));
  r.coolantSensorVoltage = static_cast<float>(word(p, 12) * kVoltsPerCodeStep);
  r.coolantTemperature = static_cast<std::int8_t>(p[14]);
  r.supplyVoltage = static_cast<float>(p[15] * 0.1);
  r.chargeValue = static_cast<std::uint8_t>(p[16] / 2);
  r.debugWord = word(p, 17);
  r.timestamp = toOleDate(clock.now());
  r.vehicleSpeed = toSingle(inputs.vehicleSpeed);
  r.labelCount = inputs.labelCount;
  record = r;
  return true;
}

}  // namespace zelt
