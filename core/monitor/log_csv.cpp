/*
 * Formats telemetry records as comma-separated lines without quoting, one header line and one row
 * per record. Rows have 24 fields in the header's order. Doubles use the shortest round-trip text
 * and singles plain fixed notation. Non-finite values become "null", and OLE timestamps become
 * local date-times to the millisecond.
 */
#include "monitor/log_csv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "monitor/clock.h"

namespace zelt {
namespace {

// The values array in logCsvRow must list its fields in this same order, or values land under the
// wrong names.
constexpr std::array<const char*, 24> kColumns = {
    "index",         "timestamp",           "engine_speed",
    "load_point",    "coolant_temperature", "manifold_pressure",
    "acceleration",  "supply_voltage",      "vehicle_speed",
    "advance_angle", "map_sensor_voltage",  "coolant_sensor_voltage",
    "period_code",   "debug_word",          "knock_overlay",
    "knock_level",   "flag_byte",           "error_byte",
    "charge_value",  "mode_byte",           "work_mode",
    "label_count",   "spare_byte_8",        "spare_byte_9",
};

}  // namespace

std::string csvNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[64];
  // Without a format, to_chars writes the shortest text that reads back as the same double, which
  // fits well within 64 characters.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string csvFloat(float value) {
  if (!std::isfinite(value)) return "null";
  // Plain notation: 10000000 rather than 1e+07, which some spreadsheets read as text.
  char buf[128];
  // The largest single in fixed notation is 39 digits plus sign, so 128 bytes always suffice.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string csvTime(double oleDate) {
  // A damaged value comes back as 30 December 1899, 00:00 and is written as that date.
  const LocalDateTime t = fromOleDate(oleDate);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
  return buf;
}

std::string logCsvHeader() {
  std::string line;
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (i > 0) line += ',';
    line += kColumns[i];
  }
  return line;
}

std::string logCsvRow(std::int64_t index, const TelemetryRecord& r) {
  // The byte fields promote to int in std::to_string, so they print as numbers, not characters.
  const std::array<std::string, kColumns.size()> values = {
      std::to_string(index),         csvTime(r.timestamp),           csvFloat(r.engineSpeed),
      csvFloat(r.loadPoint),         csvFloat(r.coolantTemperature), csvFloat(r.manifoldPressure),
      csvFloat(r.acceleration),      csvFloat(r.supplyVoltage),      csvFloat(r.vehicleSpeed),
      csvFloat(r.advanceAngle),      csvFloat(r.mapSensorVoltage),   csvFloat(r.coolantSensorVoltage),
      csvFloat(r.periodCode),        csvFloat(r.debugWord),          csvFloat(r.knockOverlay),
      csvFloat(r.knockLevel),        std::to_string(r.flagByte),     std::to_string(r.errorByte),
      std::to_string(r.chargeValue), std::to_string(r.modeByte),     std::to_string(r.workMode()),
      std::to_string(r.labelCount),  std::to_string(r.spareByte8),   std::to_string(r.spareByte9),
  };
  std::string line;
  line.reserve(256);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ',';
    line += values[i];
  }
  return line;
}

}  // namespace zelt
