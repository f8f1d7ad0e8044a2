// A log being recorded when the recorder is killed (a crash, a flat battery) opens up to its
// last whole record: the file on disk is what a kill leaves, copied while the writer is still
// open and cut inside the record that was being written.
#include <gtest/gtest.h>

#include "maps/calibration_set.h"
#include "monitor/log_reader.h"
#include "monitor/log_writer.h"
#include "monitor_test_support.h"

namespace zelt {
namespace {

TEST(LogWriter, ALogLeftOpenAndCutInsideARecordReadsUpToItsLastWholeRecord) {
  TempFolder folder;
  CalibrationSet set;
  set.setValue(0, 0, 12.5);
  LogWriter writer;
  ASSERT_TRUE(writer.create(folder / "drive.zfl", &set).ok);
  for (int i = 1; i <= 5; ++i) {
    TelemetryRecord record;
    record.engineSpeed = static_cast<float>(1000 * i);
    record.labelCount = i;
    record.timestamp = 46000.0 + i;
    ASSERT_TRUE(writer.append(record).ok);
  }
  // Never closed: what is on disk now is what a kill would leave.
  const Bytes onDisk = readBytes(folder / "drive.zfl");
  const std::size_t header = 8 + 45144;
  ASSERT_EQ(onDisk.size(), header + 5 * 104);

  struct Case {
    std::size_t keep;  // bytes of the file the kill left
    std::int64_t records;
  };
  const Case cases[] = {
      {header + 5 * 104, 5},        // killed between two records
      {header + 4 * 104 + 1, 4},    // one byte of the fifth record
      {header + 4 * 104 + 75, 4},   // the fifth record up to its mode byte
      {header + 4 * 104 + 103, 4},  // all of it but its last byte
      {header + 1, 0},              // one byte of the first record
      {header, 0},                  // the header only
  };
  for (const Case& c : cases) {
    const auto copy = folder / ("killed-" + std::to_string(c.keep) + ".zfl");
    writeBytes(copy, Bytes(onDisk.begin(), onDisk.begin() + static_cast<std::ptrdiff_t>(c.keep)));
    LogReader reader;
    ASSERT_TRUE(reader.open(copy).ok) << c.keep;
    ASSERT_TRUE(reader.hasCalibration()) << c.keep;
    EXPECT_EQ(reader.calibrationImage(), set.curveArrayImage()) << c.keep;
    ASSERT_EQ(reader.recordCount(), c.records) << c.keep;
    for (std::int64_t i = 0; i < c.records; ++i) {
      TelemetryRecord record;
      ASSERT_TRUE(reader.readRecord(i, record)) << c.keep;
      EXPECT_EQ(record.labelCount, i + 1) << c.keep;
      EXPECT_EQ(record.engineSpeed, static_cast<float>(1000 * (i + 1))) << c.keep;
    }
    TelemetryRecord past;
    EXPECT_FALSE(reader.readRecord(c.records, past)) << c.keep;
  }
  writer.close();
}

}  // namespace
}  // namespace zelt
