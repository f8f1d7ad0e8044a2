/*
 * Tests the binary log and oscillogram files end to end. LogWriter writes a seven-character magic,
 * a flag byte, an optional 45144-byte curve array image, then 104-byte records, each on disk as
 * soon as it is appended. LogReader opens such files, counts only whole records and reads any one
 * by index. OscillogramWriter and OscillogramReader do the same for one-byte samples stored two
 * bytes apiece.
 */
#include <gtest/gtest.h>

#include <array>

#include "maps/calibration_set.h"
#include "monitor/info_packet.h"
#include "monitor/log_reader.h"
#include "monitor/log_writer.h"
#include "monitor/oscillogram_reader.h"
#include "monitor/oscillogram_writer.h"
#include "monitor_test_support.h"

namespace zelt {
namespace {

const std::vector<std::uint8_t> kPacket = {0x03, 0x09, 0x81, 0x00, 0x19, 0x08, 0x88, 0x13, 0x00, 0x00,
                                           0x33, 0x03, 0x00, 0x02, 0xF6, 0x87, 0xC9, 0x02, 0x01};

// Records three decoded packets, as a drive of three telemetry frames would.
void recordThreePackets(LogWriter& writer) {
  FakeClock clock;
  TelemetryRecord record;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(InfoPacketProcess(kPacket, {}, clock, record));
    ASSERT_TRUE(writer.append(record).ok);
  }
}

TEST(LogWriter, WithoutCalibrationThreeRecordsMake320Bytes) {
  TempFolder folder;
  LogWriter writer;
  ASSERT_TRUE(writer.create(folder / "drive.zfl", nullptr).ok);
  recordThreePackets(writer);
  writer.close();

  const Bytes file = readBytes(folder / "drive.zfl");
  // 8 header bytes plus three 104-byte records make 320.
  ASSERT_EQ(file.size(), 320u);
  const Bytes head = {'Z', 'T', 'F', 'L', '0', '0', '8', 0x00};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), file.begin()));
  // The second record: engine speed 2000.0f at its offset 0, mode byte 3 at its offset 75.
  const Bytes speed = {0x00, 0x00, 0xFA, 0x44};
  // 2000.0f is 0x44FA0000, stored low byte first; the second record starts at 8 + 104.
  EXPECT_TRUE(std::equal(speed.begin(), speed.end(), file.begin() + 8 + 104));
  EXPECT_EQ(file[8 + 104 + 75], 0x03);
}

TEST(LogWriter, WithCalibrationEmbedsTheCurveArrayAndMakes45464Bytes) {
  CalibrationSet set;
  set.setValue(0, 0, 12.5);     // 0x4029000000000000
  set.setValue(208, 26, -1.0);  // 0xBFF0000000000000, the very last double
  TempFolder folder;
  LogWriter writer;
  ASSERT_TRUE(writer.create(folder / "drive.zfl", &set).ok);
  recordThreePackets(writer);
  writer.close();

  const Bytes file = readBytes(folder / "drive.zfl");
  // 8 + 45144 + 3 × 104 = 45464, and the flag byte at index 7 becomes 1 when a set is embedded.
  ASSERT_EQ(file.size(), 45464u);
  EXPECT_EQ(file[7], 1);
  const Bytes first = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x40};
  EXPECT_TRUE(std::equal(first.begin(), first.end(), file.begin() + 8));
  const Bytes last = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF};
  // The image's last double ends exactly where the first record begins, at byte 45152.
  EXPECT_TRUE(std::equal(last.begin(), last.end(), file.begin() + 8 + 45144 - 8));
  EXPECT_EQ(file[45152 + 75], 0x03);  // first record right after the image
}

TEST(LogWriter, EachRecordIsOnDiskAsSoonAsItIsAppended) {
  TempFolder folder;
  LogWriter writer;
  ASSERT_TRUE(writer.create(folder / "drive.zfl", nullptr).ok);
  // create puts the 8 header bytes on disk at once, and each append adds 104 bytes that file_size
  // sees straight away.
  EXPECT_EQ(std::filesystem::file_size(folder / "drive.zfl"), 8u);
  ASSERT_TRUE(writer.append(TelemetryRecord{}).ok);
  EXPECT_EQ(std::filesystem::file_size(folder / "drive.zfl"), 112u);
  EXPECT_EQ(writer.recordCount(), 1u);
}

TEST(LogWriter, ReplacesAnExistingFile) {
  TempFolder folder;
  // The 500 old bytes must disappear, leaving only the new header.
  writeBytes(folder / "drive.zfl", Bytes(500, 0xAB));
  LogWriter writer;
  ASSERT_TRUE(writer.create(folder / "drive.zfl", nullptr).ok);
  writer.close();
  EXPECT_EQ(readBytes(folder / "drive.zfl"), (Bytes{'Z', 'T', 'F', 'L', '0', '0', '8', 0x00}));
}

TEST(LogWriter, AFolderThatDoesNotExistIsReported) {
  TempFolder folder;
  LogWriter writer;
  // create fails with a message in a missing folder and leaves the writer closed, so later appends
  // fail too.
  const FileWriteResult result = writer.create(folder / "missing" / "drive.zfl", nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("Не удается создать файл"), std::string::npos);
  EXPECT_FALSE(writer.isOpen());
  EXPECT_FALSE(writer.append(TelemetryRecord{}).ok);
}

TEST(OscillogramWriter, TenSamplesMake27BytesWithReservedZeros) {
  TempFolder folder;
  OscillogramWriter writer;
  ASSERT_TRUE(writer.create(folder / "signal.zfo").ok);
  ASSERT_TRUE(writer.append(std::array<std::uint8_t, 3>{0x01, 0x02, 0x04}).ok);
  ASSERT_TRUE(writer.append(std::array<std::uint8_t, 7>{0x08, 0x10, 0x20, 0x40, 0x80, 0xFF, 0x00}).ok);
  writer.close();
  // The 27 bytes are the seven magic characters followed by ten samples of two bytes, each sample
  // byte preceded by a reserved zero. The appends of 3 and 7 samples simply follow one another.
  const Bytes expected = {'Z',  'T',  'F',  'L',  '0',  '0',  '8',  0x00, 0x01, 0x00, 0x02, 0x00, 0x04, 0x00,
                          0x08, 0x00, 0x10, 0x00, 0x20, 0x00, 0x40, 0x00, 0x80, 0x00, 0xFF, 0x00, 0x00};
  EXPECT_EQ(readBytes(folder / "signal.zfo"), expected);
  EXPECT_EQ(writer.sampleCount(), 10u);
}

TEST(LogReader, CountsWholeRecordsAndReadsThemAtAnyPosition) {
  LogReader reader;
  ASSERT_TRUE(reader.open(fixture("three_records.zfl")).ok);
  EXPECT_FALSE(reader.hasCalibration());
  // headerSize counts the bytes after the magic: only the flag byte when no set is embedded.
  EXPECT_EQ(reader.headerSize(), 1u);
  EXPECT_EQ(reader.recordCount(), 3);
  TelemetryRecord r;
  ASSERT_TRUE(reader.readRecord(2, r));
  EXPECT_FLOAT_EQ(r.engineSpeed, 300.0f);
  EXPECT_FLOAT_EQ(r.advanceAngle, 3.0f);
  EXPECT_EQ(r.errorByte, 2);
  ASSERT_TRUE(reader.readRecord(0, r));
  EXPECT_FLOAT_EQ(r.engineSpeed, 100.0f);
  // Indices outside 0 to recordCount − 1 are refused.
  EXPECT_FALSE(reader.readRecord(3, r));
  EXPECT_FALSE(reader.readRecord(-1, r));
}

TEST(LogReader, IgnoresATrailingPartialRecord) {
  LogReader reader;
  ASSERT_TRUE(reader.open(fixture("partial_record.zfl")).ok);
  // Bytes after the last whole record are not counted as a record.
  EXPECT_EQ(reader.recordCount(), 2);
}

TEST(LogReader, RefusesFilesThatAreNotLogsOfThisVersion) {
  // A wrong magic, a calibration image cut short and a file with nothing after the magic all get
  // the same format message.
  for (const char* name : {"wrong_magic.zfl", "short_calibration.zfl", "magic_only.zfl"}) {
    LogReader reader;
    const LogOpenResult result = reader.open(fixture(name));
    EXPECT_FALSE(result.ok) << name;
    EXPECT_EQ(result.error, "Формат данных не соответствует версии программы.") << name;
    EXPECT_FALSE(reader.isOpen()) << name;
  }
}

TEST(LogReader, AMissingFileIsReportedWithItsName) {
  TempFolder folder;
  LogReader reader;
  const LogOpenResult result = reader.open(folder / "absent.zfl");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("absent.zfl"), std::string::npos);
}

TEST(LogReader, AnyNonZeroFlagMeansACalibrationSetFollows) {
  // Any nonzero flag, here 0x7F, means a set is embedded. The 124 bytes after the image make one
  // whole record with 20 left over.
  Bytes file = {'Z', 'T', 'F', 'L', '0', '0', '8', 0x7F};
  Bytes image(45144, 0x00);
  image[6] = 0x29;
  image[7] = 0x40;  // slot 0, position 0 = 12.5
  file.insert(file.end(), image.begin(), image.end());
  file.insert(file.end(), 104 + 20, 0x00);
  TempFolder folder;
  writeBytes(folder / "cal.zfl", file);

  LogReader reader;
  ASSERT_TRUE(reader.open(folder / "cal.zfl").ok);
  EXPECT_TRUE(reader.hasCalibration());
  EXPECT_EQ(reader.headerSize(), 45145u);
  EXPECT_EQ(reader.recordCount(), 1);
  EXPECT_EQ(reader.calibrationImage(), image);
}

TEST(LogReader, AFileThatShrinksWhilePlayingFailsTheReadInsteadOfReadingPastIt) {
  TempFolder folder;
  std::filesystem::copy_file(fixture("three_records.zfl"), folder / "drive.zfl");
  LogReader reader;
  ASSERT_TRUE(reader.open(folder / "drive.zfl").ok);
  // The size seen at open no longer holds: record 0 still fits in the 162 bytes left, record 1
  // does not, and that read reports failure.
  std::filesystem::resize_file(folder / "drive.zfl", 8 + 104 + 50);
  TelemetryRecord r;
  EXPECT_TRUE(reader.readRecord(0, r));
  EXPECT_FALSE(reader.readRecord(1, r));
}

TEST(LogReader, SeeksPastFourGigabytesInALargeLog) {
  TempFolder folder;
  const auto path = folder / "huge.zfl";
  // At 8 + 104 × 45,000,000 bytes the offset of the last record passes 2^32. The test is skipped
  // when the file system cannot make the file.
  const std::uint64_t records = 45'000'000;  // 4.68 GB, sparse on disk
  writeBytes(path, Bytes{'Z', 'T', 'F', 'L', '0', '0', '8', 0x00});
  std::error_code ec;
  std::filesystem::resize_file(path, 8 + 104 * records, ec);
  if (ec) {
    GTEST_SKIP() << "no room for a sparse file here: " << ec.message();
  }
  {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(8 + 104 * (records - 1)));
    const Bytes last = {0x00, 0x00, 0xFA, 0x44};  // engine speed 2000.0f
    out.write(reinterpret_cast<const char*>(last.data()), 4);
  }
  LogReader reader;
  ASSERT_TRUE(reader.open(path).ok);
  EXPECT_EQ(reader.recordCount(), static_cast<std::int64_t>(records));
  TelemetryRecord r;
  ASSERT_TRUE(reader.readRecord(static_cast<std::int64_t>(records - 1), r));
  EXPECT_FLOAT_EQ(r.engineSpeed, 2000.0f);
}

TEST(OscillogramReader, ReadsTheSampleByteAndIgnoresTheReservedOne) {
  OscillogramReader reader;
  ASSERT_TRUE(reader.open(fixture("ten_samples.zfo")).ok);
  EXPECT_EQ(reader.sampleCount(), 10);
  std::uint8_t sample = 0;
  ASSERT_TRUE(reader.readSample(9, sample));
  EXPECT_EQ(sample, 10);
  ASSERT_TRUE(reader.readSample(0, sample));
  EXPECT_EQ(sample, 1);
  EXPECT_FALSE(reader.readSample(10, sample));
}

TEST(OscillogramReader, RefusesAWrongMagicAndCountsNothingInABareMagic) {
  // Unlike LogReader, an oscillogram with only the magic opens and holds no samples.
  OscillogramReader reader;
  EXPECT_EQ(reader.open(fixture("wrong_magic.zfl")).error,
            "Формат данных не соответствует версии программы.");
  ASSERT_TRUE(reader.open(fixture("magic_only.zfl")).ok);
  EXPECT_EQ(reader.sampleCount(), 0);
}

}  // namespace
}  // namespace zelt
