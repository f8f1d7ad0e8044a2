/*
 * Exercises InfoPacketProcess, which turns a 19-byte packet, caller-supplied inputs and a clock
 * reading into a TelemetryRecord and returns false for a payload that is too short. It also
 * exercises manifoldPressureKpa and vehicleSpeedFromGpsText. Tests start from kPacket: with
 * changes single bytes of a copy, and decode runs one packet against a fresh FakeClock and
 * requires that it be accepted.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "monitor/info_packet.h"
#include "monitor_test_support.h"

namespace zelt {
namespace {

using Packet = std::vector<std::uint8_t>;

// mode 3, flags 0x09, errors 0x81, advance 25 (12.5°), load 8 (1.5), period 5000, spare 200 and
// 255, MAP word 819, coolant sensor word 512, −10 °C, 13.5 V, charge byte 201, debug 0x0102.
const Packet kPacket = {0x03, 0x09, 0x81, 0xEE, 0x19, 0x08, 0x88, 0x13, 0xC8, 0xFF,
                        0x33, 0x03, 0x00, 0x02, 0xF6, 0x87, 0xC9, 0x02, 0x01};

Packet with(Packet p, std::size_t at, std::uint8_t value) {
  p[at] = value;
  return p;
}

TelemetryRecord decode(const Packet& p, const TelemetryInputs& inputs = {}) {
  FakeClock clock;
  TelemetryRecord r;
  EXPECT_TRUE(InfoPacketProcess(p, inputs, clock, r));
  return r;
}

TEST(InfoPacketProcess, FillsEveryFieldOfTheRecord) {
  FakeClock clock({2024, 3, 15, 13, 45, 30, 250});
  TelemetryInputs inputs;
  inputs.vehicleSpeed = 41.5;
  inputs.labelCount = 4;
  TelemetryRecord r;
  r.knockLevel = 33;  // left over from a played log: live records carry 0 there
  r.reserved64[0] = 0x77;
  ASSERT_TRUE(InfoPacketProcess(kPacket, inputs, clock, r));

  EXPECT_EQ(r.modeByte, 0x03);
  EXPECT_EQ(r.flagByte, 0x09);
  EXPECT_EQ(r.errorByte, 0x81);
  EXPECT_FLOAT_EQ(r.advanceAngle, 12.5f);
  EXPECT_FLOAT_EQ(r.loadPoint, 1.5f);
  EXPECT_FLOAT_EQ(r.periodCode, 5000.0f);
  // Engine speed is 10,000,000 divided by the period code, truncated, so 5000 gives 2000.
  EXPECT_FLOAT_EQ(r.engineSpeed, 2000.0f);
  EXPECT_EQ(r.spareByte8, 200);
  EXPECT_EQ(r.spareByte9, 255);
  // Both 10-bit sensor words scale by 5/1024: 819 gives 3.9990234375 and 512 gives 2.5.
  EXPECT_FLOAT_EQ(r.mapSensorVoltage, 3.9990234375f);
  EXPECT_FLOAT_EQ(r.manifoldPressure, 96.0f);  // 20.9 × (0.6 + 3.999) = 96.1
  EXPECT_FLOAT_EQ(r.coolantSensorVoltage, 2.5f);
  EXPECT_FLOAT_EQ(r.coolantTemperature, -10.0f);
  EXPECT_FLOAT_EQ(r.supplyVoltage, 13.5f);
  EXPECT_EQ(r.chargeValue, 100);
  EXPECT_FLOAT_EQ(r.debugWord, 258.0f);
  // The FakeClock time becomes a day count from 1899-12-30, with the time of day as its fraction.
  EXPECT_NEAR(r.timestamp, 45366.573266782405, 1e-9);
  EXPECT_FLOAT_EQ(r.vehicleSpeed, 41.5f);
  EXPECT_EQ(r.labelCount, 4);
  // Knock level and the reserved bytes end at 0 even though the record held other values before
  // the call.
  EXPECT_FLOAT_EQ(r.acceleration, 0.0f);
  EXPECT_FLOAT_EQ(r.knockLevel, 0.0f);
  EXPECT_EQ(r.reserved64[0], 0);
}

TEST(InfoPacketProcess, SingleByteConversionsCoverTheirWholeRange) {
  struct Case {
    const char* what;
    Packet packet;
    float TelemetryRecord::*field;
    float expected;
  };
  // Load reads as 1 + byte / 16 (0 gives 1, 255 gives 16.9375), advance as half the byte, and
  // temperature as a signed byte.
  const Case cases[] = {
      {"load byte 0", with(kPacket, 5, 0x00), &TelemetryRecord::loadPoint, 1.0f},
      {"load byte 255", with(kPacket, 5, 0xFF), &TelemetryRecord::loadPoint, 16.9375f},
      {"advance byte 255", with(kPacket, 4, 0xFF), &TelemetryRecord::advanceAngle, 127.5f},
      {"temperature 0x80", with(kPacket, 14, 0x80), &TelemetryRecord::coolantTemperature, -128.0f},
      {"temperature 0x7F", with(kPacket, 14, 0x7F), &TelemetryRecord::coolantTemperature, 127.0f},
      {"supply byte 255", with(kPacket, 15, 0xFF), &TelemetryRecord::supplyVoltage, 25.5f},
      {"MAP word 1023", with(with(kPacket, 10, 0xFF), 11, 0x03), &TelemetryRecord::mapSensorVoltage,
       4.9951171875f},
      {"MAP word 0", with(with(kPacket, 10, 0x00), 11, 0x00), &TelemetryRecord::mapSensorVoltage, 0.0f},
      {"debug word 0xFFFF", with(with(kPacket, 17, 0xFF), 18, 0xFF), &TelemetryRecord::debugWord, 65535.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(decode(c.packet).*(c.field), c.expected) << c.what;
  }
  // Charge is the byte halved and truncated: 201 gives 100, 255 gives 127 and 1 gives 0.
  EXPECT_EQ(decode(with(kPacket, 16, 0xFF)).chargeValue, 127);
  EXPECT_EQ(decode(with(kPacket, 16, 0x01)).chargeValue, 0);
}

TEST(InfoPacketProcess, EngineSpeedIsTheTruncatedQuotientOfThePeriodCode) {
  struct Case {
    std::uint8_t low, high;
    float rpm;
  };
  const Case cases[] = {{0x88, 0x13, 2000.0f},  // 5000
                        {0x05, 0x0D, 3000.0f},  // 3333: 3000.3
                        {0xF4, 0x2D, 850.0f},   // 11764: 850.05
                        {0x01, 0x00, 1e7f},     // 1: no cap
                        {0xFF, 0xFF, 152.0f}};  // 65535: 152.59
  // Bytes 6 and 7 form the period code, low byte first; the quotient is truncated, so 3333 gives
  // 3000 rather than 3000.3.
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(decode(with(with(kPacket, 6, c.low), 7, c.high)).engineSpeed, c.rpm) << c.rpm;
  }
}

TEST(InfoPacketProcess, PeriodCodeZeroKeepsTheLastEngineSpeed) {
  FakeClock clock;
  TelemetryRecord r;
  ASSERT_TRUE(InfoPacketProcess(with(with(kPacket, 6, 0xF4), 7, 0x2D), {}, clock, r));
  ASSERT_FLOAT_EQ(r.engineSpeed, 850.0f);
  // A period code of 0 has no quotient, so the previous engine speed stays while periodCode itself
  // follows the packet.
  ASSERT_TRUE(InfoPacketProcess(with(with(kPacket, 6, 0x00), 7, 0x00), {}, clock, r));
  EXPECT_FLOAT_EQ(r.engineSpeed, 850.0f);
  EXPECT_FLOAT_EQ(r.periodCode, 0.0f);
}

TEST(InfoPacketProcess, PayloadShorterThanThePacketIsIgnored) {
  FakeClock clock;
  TelemetryRecord r;
  r.engineSpeed = 1234;
  r.modeByte = 2;
  const TelemetryRecord before = r;
  // Lengths 0, 1 and 18 are each refused and leave the record exactly as it was.
  for (std::size_t length : {0u, 1u, 18u}) {
    // A copy of exactly this length, so that reading past it would be caught by the sanitizer.
    const std::vector<std::uint8_t> shortPayload(kPacket.begin(), kPacket.begin() + length);
    EXPECT_FALSE(InfoPacketProcess(shortPayload, {}, clock, r)) << length;
    EXPECT_EQ(r, before) << length;
  }
}

TEST(InfoPacketProcess, BytesBeyondThePacketAreNotLookedAt) {
  Packet longer = kPacket;
  longer.insert(longer.end(), {0xAA, 0xBB, 0xCC});
  EXPECT_EQ(decode(longer), decode(kPacket));
}

TEST(ManifoldPressure, TruncatesTowardZeroThenTakesTheMagnitude) {
  struct Case {
    MapSensorSettings settings;
    double volts;
    double kpa;
  };
  // The pressure is slope × (offset + volts), truncated toward zero and taken as a magnitude. With
  // the flag set, it is the third setting minus that, so 105 − 96 gives 9 and 100 − 999 gives
  // −899.
  const Case cases[] = {
      {{20.9, 0.6, 105, false}, 4.0, 96.0},   // 96.14
      {{20.9, 0.6, 105, true}, 4.0, 9.0},     // 105 − 96
      {{20.9, -5.0, 105, false}, 1.0, 83.0},  // −83.6 → −83 → 83
      {{20.9, -5.0, 110, true}, 1.0, 27.0},
      {{0.0, 0.6, 105, false}, 4.0, 0.0},
      {{100.0, 5.0, 100, true}, 4.9951171875, -899.0},  // the inverse can go below zero
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(manifoldPressureKpa(c.settings, c.volts), c.kpa)
        << c.settings.slope << " " << c.settings.offset << " " << c.volts;
  }
}

TEST(InfoPacketProcess, AbsurdSensorSettingsGiveAFiniteSinglePressure) {
  TelemetryInputs inputs;
  inputs.mapSensor.slope = 1e300;
  // A pressure beyond float range is clamped to the largest float rather than becoming infinity.
  EXPECT_FLOAT_EQ(decode(kPacket, inputs).manifoldPressure, std::numeric_limits<float>::max());
}

TEST(GpsSpeedText, ReadsAsADecimalNumberAndEverythingElseAsZero) {
  struct Case {
    const char* text;
    double kmh;
  };
  // A point or a comma as the separator and surrounding spaces are accepted. Trailing text, nan,
  // inf and exponent notation all read as 0.
  const Case cases[] = {{"41.5", 41.5}, {"41,5", 41.5}, {"", 0.0},    {"0", 0.0},   {" 12.0 ", 12.0},
                        {"E", 0.0},     {"12.5x", 0.0}, {"nan", 0.0}, {"inf", 0.0}, {"1e5", 0.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(vehicleSpeedFromGpsText(c.text), c.kmh) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace zelt
