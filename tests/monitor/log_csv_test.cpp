/*
 * Tests the CSV export of telemetry logs. logCsvHeader gives 24 column names, and logCsvRow writes
 * an index and one record in that column order. csvNumber and csvFloat format single values,
 * turning non-finite ones into null and writing floats as plain decimals that read back exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "monitor/clock.h"
#include "monitor/log_csv.h"

namespace zelt {
namespace {

TEST(LogCsv, TheHeaderNamesTheColumnsInOrder) {
  const std::string header = logCsvHeader();
  EXPECT_EQ(header.rfind("index,timestamp,engine_speed,load_point,", 0), 0U);
  EXPECT_TRUE(header.ends_with(",label_count,spare_byte_8,spare_byte_9"));
  // 23 commas mean 24 columns, in rows as well as in the header.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 23);
}

TEST(LogCsv, ARowCarriesTheRecordsValuesInTheHeadersOrder) {
  TelemetryRecord r;
  r.timestamp = toOleDate({2024, 5, 17, 10, 20, 30, 250});
  r.engineSpeed = 2345;
  r.advanceAngle = 12.5F;
  r.modeByte = 0x13;
  r.labelCount = 4;
  const std::string row = logCsvRow(7, r);
  // The index comes first, then the timestamp written as an ISO date and time.
  EXPECT_EQ(row.rfind("7,2024-05-17T10:20:", 0), 0U);
  EXPECT_NE(row.find(",2345,"), std::string::npos);
  EXPECT_EQ(std::count(row.begin(), row.end(), ','), 23);
  EXPECT_NE(row.find(",12.5,"), std::string::npos);
  // The work mode column is the low four bits of the mode byte: 0x13 gives 19 and 3, and 0xFF
  // gives 255 and 15.
  EXPECT_NE(row.find(",19,3,4,"), std::string::npos);  // mode byte, work mode, label count
}

TEST(LogCsv, NumbersReadBackAndNonFiniteValuesBecomeNull) {
  EXPECT_EQ(csvNumber(0.5), "0.5");
  EXPECT_EQ(csvNumber(-3), "-3");
  EXPECT_EQ(csvNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(csvNumber(std::nan("")), "null");
}

// Every value column carries the precision of its source: the record's single-precision floats as
// the shortest plain decimal that reads back as the same float, the integer fields as integers.
TEST(LogCsv, FloatColumnsAreWrittenWithTheirOwnPrecision) {
  struct Case {
    const char* name;
    TelemetryRecord record;
    const char* expected;
  };
  TelemetryRecord driving;
  driving.timestamp = 45429.5;  // 2024-05-17 12:00:00.000
  driving.engineSpeed = 2345.0F;
  driving.loadPoint = 7.5625F;
  driving.coolantTemperature = 87.5F;
  driving.manifoldPressure = 63.2F;
  driving.acceleration = -12.4F;
  driving.supplyVoltage = 14.1F;
  driving.vehicleSpeed = 57.3F;
  driving.advanceAngle = 23.5F;
  driving.mapSensorVoltage = 1.953125F;
  driving.coolantSensorVoltage = 2.1F;
  driving.periodCode = 4264.0F;
  driving.knockOverlay = 0.3F;
  driving.knockLevel = 31.0F;
  driving.flagByte = 5;
  driving.chargeValue = 200;
  driving.modeByte = 0x13;
  driving.labelCount = 2;
  driving.spareByte9 = -7;

  TelemetryRecord extremes;
  extremes.timestamp = 45429.75;  // 18:00
  extremes.engineSpeed = 10000000.0F;
  extremes.loadPoint = 0.1F;
  extremes.coolantTemperature = -30.0F;
  extremes.manifoldPressure = 0.001F;
  extremes.acceleration = std::numeric_limits<float>::quiet_NaN();
  extremes.supplyVoltage = std::numeric_limits<float>::infinity();
  extremes.vehicleSpeed = -std::numeric_limits<float>::infinity();
  extremes.advanceAngle = 16777216.0F;
  extremes.mapSensorVoltage = 4.9951171875F;  // 1023 × 5/1024
  // As a float, 1/3 needs eight digits, 0.33333334, to read back as the same value.
  extremes.coolantSensorVoltage = 1.0F / 3.0F;
  // The largest float comes out as all 39 of its integer digits, since no exponent is written.
  extremes.periodCode = std::numeric_limits<float>::max();
  extremes.debugWord = 65535.0F;
  extremes.flagByte = 255;
  extremes.errorByte = 255;
  extremes.modeByte = 0xFF;
  extremes.labelCount = std::numeric_limits<std::int32_t>::max();
  extremes.spareByte8 = std::numeric_limits<std::int32_t>::min();

  // After the timestamp the columns run: engine speed, load, coolant temperature, pressure,
  // acceleration, supply, vehicle speed, advance, the two sensor voltages, period code, debug
  // word, knock overlay, knock level, flag, error, charge, mode byte, work mode, label count and
  // the two spare bytes.
  const Case cases[] = {
      {"a record of zeros", TelemetryRecord{},
       "0,1899-12-30T00:00:00.000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
      {"a drive", driving,
       "0,2024-05-17T12:00:00.000,2345,7.5625,87.5,63.2,-12.4,14.1,57.3,23.5,1.953125,2.1,4264,0,0.3,31,"
       "5,0,200,19,3,2,0,-7"},
      {"extremes", extremes,
       "0,2024-05-17T18:00:00.000,10000000,0.1,-30,0.001,null,null,null,16777216,4.995117,0.33333334,"
       "340282346638528859811704183484516925440,65535,0,0,255,255,0,255,15,2147483647,-2147483648,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logCsvRow(0, c.record), c.expected) << c.name;
  }
}

// The shortest text is not merely short: it reads back as exactly the float it came from.
TEST(LogCsv, AFloatColumnReadsBackAsTheSameFloat) {
  const float values[] = {14.1F, 0.1F, 1.0F / 3.0F, 2.3e-5F, -0.7F, 123456.79F, 5.0F / 1024.0F, 1e-38F};
  for (const float v : values) {
    // Even 1e-38F must come out as a plain decimal that strtof turns back into the same float.
    const std::string text = csvFloat(v);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zelt
