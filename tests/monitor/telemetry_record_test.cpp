/*
 * Checks TelemetryRecord against a fixed 104-byte sample in both directions, checks that bytes
 * belonging to no field survive a read followed by a write, checks that a negative label count is
 * stored in two's complement, and checks which name each mode byte gives through its low nibble.
 */
#include <gtest/gtest.h>

#include "monitor/telemetry_record.h"

namespace zelt {
namespace {

// Engine 2000 rpm, load 1.5, −10 °C, 96 kPa, 13.5 V, 41.5 km/h, advance 12.5, MAP 4.0 V,
// coolant sensor 2.5 V, period 5000, debug 258, knock 7, flags 0x2A, errors 0x81, charge 127,
// mode 0x13, date 45000.5, label 3, spare 200 and 255.
const TelemetryRecordBytes kSampleBytes = {
    0x00, 0x00, 0xFA, 0x44, 0x00, 0x00, 0x00, 0x00,  // 0
    0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x20, 0xC1,  // 8
    0x00, 0x00, 0xC0, 0x42, 0x00, 0x00, 0x00, 0x00,  // 16
    0x00, 0x00, 0x58, 0x41, 0x00, 0x00, 0x26, 0x42,  // 24
    0x00, 0x00, 0x48, 0x41, 0x00, 0x00, 0x80, 0x40,  // 32
    0x00, 0x00, 0x20, 0x40, 0x00, 0x40, 0x9C, 0x45,  // 40
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81, 0x43,  // 48
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x40,  // 56
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 64
    0x2A, 0x81, 0x7F, 0x13, 0x00, 0x00, 0x00, 0x00,  // 72
    0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40,  // 80
    0x03, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00,  // 88
    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 96
};

// Each field set here must match its bytes in kSampleBytes; fields left at their defaults must
// match the zero bytes of the table.
TelemetryRecord sampleRecord() {
  TelemetryRecord r;
  r.engineSpeed = 2000;
  r.loadPoint = 1.5f;
  r.coolantTemperature = -10;
  r.manifoldPressure = 96;
  r.supplyVoltage = 13.5f;
  r.vehicleSpeed = 41.5f;
  r.advanceAngle = 12.5f;
  r.mapSensorVoltage = 4.0f;
  r.coolantSensorVoltage = 2.5f;
  r.periodCode = 5000;
  r.debugWord = 258;
  r.knockLevel = 7;
  r.flagByte = 0x2A;
  r.errorByte = 0x81;
  r.chargeValue = 127;
  r.modeByte = 0x13;
  r.timestamp = 45000.5;
  r.labelCount = 3;
  r.spareByte8 = 200;
  r.spareByte9 = 255;
  return r;
}

TEST(TelemetryRecord, SerialisesToTheFixedLittleEndianLayout) {
  EXPECT_EQ(sampleRecord().toBytes(), kSampleBytes);
}

TEST(TelemetryRecord, ReadsEveryFieldBackFromItsOffset) {
  EXPECT_EQ(TelemetryRecord::fromBytes(kSampleBytes), sampleRecord());
}

TEST(TelemetryRecord, ReservedBytesOfAReadRecordGoBackOutUnchanged) {
  TelemetryRecordBytes bytes = kSampleBytes;
  // These offsets are taken to belong to no field; fromBytes must keep whatever they hold so that
  // toBytes writes it back. Each gets a non-zero marker, e.g. 71 → 0xA7 and 48 → 0xA0.
  for (std::size_t at : {4u, 7u, 48u, 64u, 71u, 76u, 100u, 103u}) {
    bytes[at] = static_cast<std::uint8_t>(0xA0 + at % 16);
  }
  EXPECT_EQ(TelemetryRecord::fromBytes(bytes).toBytes(), bytes);
}

TEST(TelemetryRecord, NegativeLabelCountUsesTwosComplement) {
  TelemetryRecord r;
  r.labelCount = -2;
  const auto bytes = r.toBytes();
  // −2 as a little-endian 32-bit value fills bytes 88 to 91 with FE FF FF FF; the test checks the
  // first and the last.
  EXPECT_EQ(bytes[88], 0xFE);
  EXPECT_EQ(bytes[91], 0xFF);
}

TEST(WorkMode, TakesTheLowNibbleAndNamesTheFourKnownModes) {
  struct Case {
    std::uint8_t modeByte;
    const char* text;
  };
  // Only the low nibble chooses the mode, so 0xF3 reads as 3 and 0x2F as 15; nibbles outside 0 to
  // 3 give the unknown-mode text with the number.
  const Case cases[] = {{0x00, "Стоп"},
                        {0x01, "Пуск"},
                        {0x02, "ХХ"},
                        {0xF3, "Работа"},
                        {0x07, "Неизвестный режим 7"},
                        {0x2F, "Неизвестный режим 15"}};
  for (const auto& c : cases) {
    TelemetryRecord r;
    r.modeByte = c.modeByte;
    EXPECT_EQ(workModeText(r.workMode()), c.text) << int(c.modeByte);
  }
}

}  // namespace
}  // namespace zelt
