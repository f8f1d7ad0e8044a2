#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zelt {

inline constexpr std::size_t kTelemetryRecordSize = 104;
using TelemetryRecordBytes = std::array<std::uint8_t, kTelemetryRecordSize>;

// One telemetry sample: what the live window shows and what a log file holds, 104 bytes a
// record. The byte form is fixed (little-endian, offsets in the comments) and made field by
// field, never from the struct's memory layout. Reserved bytes are kept as they were read so
// that a record read from a log goes back out unchanged.
struct TelemetryRecord {
  float engineSpeed = 0;                      // 0, rpm
  std::array<std::uint8_t, 4> reserved4{};    // 4
  float loadPoint = 0;                        // 8, load curves 1.0 .. 16.9375
  float coolantTemperature = 0;               // 12, °C
  float manifoldPressure = 0;                 // 16, kPa
  float acceleration = 0;                     // 20
  float supplyVoltage = 0;                    // 24, V
  float vehicleSpeed = 0;                     // 28, km/h
  float advanceAngle = 0;                     // 32, degrees of crankshaft
  float mapSensorVoltage = 0;                 // 36, V
  float coolantSensorVoltage = 0;             // 40, V
  float periodCode = 0;                       // 44, raw
  std::array<std::uint8_t, 4> reserved48{};   // 48
  float debugWord = 0;                        // 52, raw
  float knockOverlay = 0;                     // 56
  float knockLevel = 0;                       // 60
  std::array<std::uint8_t, 8> reserved64{};   // 64
  std::uint8_t flagByte = 0;                  // 72
  std::uint8_t errorByte = 0;                 // 73
  std::uint8_t chargeValue = 0;               // 74
  std::uint8_t modeByte = 0;                  // 75, low nibble = work mode
  std::array<std::uint8_t, 4> reserved76{};   // 76
  double timestamp = 0;                       // 80, OLE Automation date, local time
  std::int32_t labelCount = 0;                // 88
  std::int32_t spareByte8 = 0;                // 92
  std::int32_t spareByte9 = 0;                // 96
  std::array<std::uint8_t, 4> reserved100{};  // 100

  [[nodiscard]] TelemetryRecordBytes toBytes() const;
  [[nodiscard]] static TelemetryRecord fromBytes(std::span<const std::uint8_t, kTelemetryRecordSize> bytes);

  [[nodiscard]] int workMode() const { return modeByte & 0x0F; }

  bool operator==(const TelemetryRecord&) const = default;
};

// The text the live window shows for a work mode: "Стоп", "Пуск", "ХХ", "Работа" for 0..3, and
// for any other value a text that names it as unknown with its number.
[[nodiscard]] std::string workModeText(int workMode);

}  // namespace zelt
