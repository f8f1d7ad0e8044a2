#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "monitor/clock.h"
#include "monitor/log_csv.h"

namespace zelt {
namespace {

TEST(LogCsv, TheHeaderNamesTheColumnsInOrder) {
  const std::string header = logCsvHeader();
  EXPECT_EQ(header.rfind("index,timestamp,engine_speed,load_point,", 0), 0U);
  EXPECT_TRUE(header.ends_with(",label_count,spare_byte_8,spare_byte_9"));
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
  EXPECT_EQ(row.rfind("7,2024-05-17T10:20:", 0), 0U);
  EXPECT_NE(row.find(",2345,"), std::string::npos);
  EXPECT_EQ(std::count(row.begin(), row.end(), ','), 23);
  EXPECT_NE(row.find(",12.5,"), std::string::npos);
  EXPECT_NE(row.find(",19,3,4,"), std::string::npos);  // mode byte, work mode, label count
}

TEST(LogCsv, NumbersReadBackAndNonFiniteValuesBecomeNull) {
  EXPECT_EQ(csvNumber(0.5), "0.5");
  EXPECT_EQ(csvNumber(-3), "-3");
  EXPECT_EQ(csvNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(csvNumber(std::nan("")), "null");
}

}  // namespace
}  // namespace zelt
