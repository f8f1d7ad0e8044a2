/*
 * Converts a telemetry record to and from its fixed 104-byte little-endian form, one field at a
 * time at fixed offsets, and gives the display text of a work mode. The local Writer and Reader do
 * the byte work: integers go out and come back one byte at a time, lowest first, and floats and
 * doubles are reinterpreted bit for bit, so the host's byte order and struct padding never matter.
 * toBytes and fromBytes list the same offsets in the same order, so a field moved in one must move
 * in the other.
 */
#include "monitor/telemetry_record.h"

#include <bit>

#include "text/monitor_texts.h"

namespace zelt {
namespace {

// Offsets are not checked: each write must end within the 104 bytes.
class Writer {
 public:
  explicit Writer(TelemetryRecordBytes& out) : m_out(out) {}
  void u8(std::size_t at, std::uint8_t v) { m_out[at] = v; }
  void u32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
      // Byte i takes bits 8i..8i+7, so 0x12345678 at offset 0 goes out as 78 56 34 12.
      m_out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }
  void u64(std::size_t at, std::uint64_t v) {
    for (std::size_t i = 0; i < 8; ++i) {
      m_out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }
  // The IEEE bits travel unchanged: 1.0f goes out as 00 00 80 3F.
  void f32(std::size_t at, float v) { u32(at, std::bit_cast<std::uint32_t>(v)); }
  void f64(std::size_t at, double v) { u64(at, std::bit_cast<std::uint64_t>(v)); }
  // Negative values go out in two's complement: -1 becomes FF FF FF FF.
  void i32(std::size_t at, std::int32_t v) { u32(at, static_cast<std::uint32_t>(v)); }
  template <std::size_t N>
  void raw(std::size_t at, const std::array<std::uint8_t, N>& v) {
    for (std::size_t i = 0; i < N; ++i) {
      m_out[at + i] = v[i];
    }
  }

 private:
  TelemetryRecordBytes& m_out;
};

class Reader {
 public:
  // The span's fixed extent means the caller must already hold exactly 104 bytes.
  explicit Reader(std::span<const std::uint8_t, kTelemetryRecordSize> in) : m_in(in) {}
  [[nodiscard]] std::uint32_t u32(std::size_t at) const {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      v |= static_cast<std::uint32_t>(m_in[at + i]) << (8 * i);
    }
    return v;
  }
  [[nodiscard]] std::uint64_t u64(std::size_t at) const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      v |= static_cast<std::uint64_t>(m_in[at + i]) << (8 * i);
    }
    return v;
  }
  [[nodiscard]] float f32(std::size_t at) const { return std::bit_cast<float>(u32(at)); }
  [[nodiscard]] double f64(std::size_t at) const { return std::bit_cast<double>(u64(at)); }
  // The conversion back is modular, so FF FF FF FF reads as -1 and the round trip is exact.
  [[nodiscard]] std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  template <std::size_t N>
  void raw(std::size_t at, std::array<std::uint8_t, N>& v) const {
    for (std::size_t i = 0; i < N; ++i) {
      v[i] = m_in[at + i];
    }
  }

 private:
  std::span<const std::uint8_t, kTelemetryRecordSize> m_in;
};

}  // namespace

TelemetryRecordBytes TelemetryRecord::toBytes() const {
  TelemetryRecordBytes out{};
  Writer w(out);
  w.f32(0, engineSpeed);
  w.raw(4, reserved4);
  w.f32(8, loadPoint);
  w.f32(12, coolantTemperature);
  w.f32(16, manifoldPressure);
  w.f32(20, acceleration);
  w.f32(24, supplyVoltage);
  w.f32(28, vehicleSpeed);
  w.f32(32, advanceAngle);
  w.f32(36, mapSensorVoltage);
  w.f32(40, coolantSensorVoltage);
  w.f32(44, periodCode);
  w.raw(48, reserved48);
  w.f32(52, debugWord);
  w.f32(56, knockOverlay);
  w.f32(60, knockLevel);
  w.raw(64, reserved64);
  w.u8(72, flagByte);
  w.u8(73, errorByte);
  w.u8(74, chargeValue);
  w.u8(75, modeByte);
  w.raw(76, reserved76);
  w.f64(80, timestamp);
  w.i32(88, labelCount);
  w.i32(92, spareByte8);
  w.i32(96, spareByte9);
  w.raw(100, reserved100);
  return out;
}

TelemetryRecord TelemetryRecord::fromBytes(std::span<const std::uint8_t, kTelemetryRecordSize> bytes) {
  const Reader r(bytes);
  TelemetryRecord t;
  t.engineSpeed = r.f32(0);
  r.raw(4, t.reserved4);
  t.loadPoint = r.f32(8);
  t.coolantTemperature = r.f32(12);
  t.manifoldPressure = r.f32(16);
  t.acceleration = r.f32(20);
  t.supplyVoltage = r.f32(24);
  t.vehicleSpeed = r.f32(28);
  t.advanceAngle = r.f32(32);
  t.mapSensorVoltage = r.f32(36);
  t.coolantSensorVoltage = r.f32(40);
  t.periodCode = r.f32(44);
  r.raw(48, t.reserved48);
  t.debugWord = r.f32(52);
  t.knockOverlay = r.f32(56);
  t.knockLevel = r.f32(60);
  r.raw(64, t.reserved64);
  // Single-byte fields need no reader helper and are taken straight from the span.
  t.flagByte = bytes[72];
  t.errorByte = bytes[73];
  t.chargeValue = bytes[74];
  t.modeByte = bytes[75];
  r.raw(76, t.reserved76);
  t.timestamp = r.f64(80);
  t.labelCount = r.i32(88);
  t.spareByte8 = r.i32(92);
  t.spareByte9 = r.i32(96);
  r.raw(100, t.reserved100);
  return t;
}

// Numbers inside the text table, negatives excluded by the first test, give their entry; 7 would
// give the unknown prefix followed by "7".
std::string workModeText(int workMode) {
  if (workMode >= 0 && workMode < static_cast<int>(kWorkModeTexts.size())) {
    return std::string(kWorkModeTexts[static_cast<std::size_t>(workMode)]);
  }
  return std::string(kUnknownWorkModePrefix) + std::to_string(workMode);
}

}  // namespace zelt
