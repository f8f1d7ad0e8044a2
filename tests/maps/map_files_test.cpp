/*
 * Checks how map files are recognised, read and written. The format comes from the end of the
 * name. readZfd, readZ5u and readKvz turn raw bytes into their structures, SaveDataToFile writes a
 * MapImage back to disk, and readFileHead fetches at most one layout's worth of bytes. Each reader
 * is also given empty, short and oversized input: bytes the file lacks read as zero and extra
 * bytes are ignored, so even a cut-off file yields a full-size result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "maps/kvz_reader.h"
#include "maps/map_file_format.h"
#include "maps/z5u_reader.h"
#include "maps/zfd_reader.h"
#include "maps/zfd_writer.h"
#include "maps_test_support.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// The match is case-sensitive and needs no dot, so "mapzfd" counts as zfd, while "map.ZFD" and a
// path ending in a slash do not.
TEST(MapFileFormat, ChosenByTheExactLastThreeCharactersOfTheName) {
  struct Case {
    const char* name;
    MapFileFormat format;
  };
  const Case cases[] = {
      {"map.zfd", MapFileFormat::Zfd},     {"/home/u/maps/a.z5u", MapFileFormat::Z5u},
      {"K.kvz", MapFileFormat::Kvz},       {"mapzfd", MapFileFormat::Zfd},
      {"map.ZFD", MapFileFormat::Unknown}, {"map.Kvz", MapFileFormat::Unknown},
      {"map.zfx", MapFileFormat::Unknown}, {"zf", MapFileFormat::Unknown},
      {"", MapFileFormat::Unknown},        {"/tmp/zfd/", MapFileFormat::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapFileFormatOf(c.name), c.format) << c.name;
  }
}

// Reading the fixture and saving it unchanged must give back its 45928 bytes exactly, so every
// byte the reader leaves uninterpreted still passes through.
TEST(ZfdFile, SavedMapIsTheFixtureByteForByte) {
  const Bytes fixtureBytes = readTestFile(mapsFixture("full_map.zfd"));
  ASSERT_EQ(fixtureBytes.size(), 45928u);
  const ZfdFile file = readZfd(fixtureBytes);
  EXPECT_TRUE(file.magicAccepted);
  EXPECT_EQ(file.image.fieldText(FileInfoField::Author), "\xC8\xC2\xC0\xCD\xCE\xC2");  // ИВАНОВ
  EXPECT_EQ(file.image.fieldText(FileInfoField::EngineVolume), "1600");
  EXPECT_EQ(file.image.calibration().value(18, 4), 9.0);  // (7 × 18 + 3 × 4) % 120 × 0.5
  EXPECT_EQ(file.image.calibration().value(100, 5), -1.25);
  EXPECT_EQ(file.image.params()[1], 48);  // 37 + 11

  TempFolder folder;
  const auto target = folder.file("copy.zfd");
  const MapSaveResult saved = SaveDataToFile(file.image, target);
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.message, kMapFileSavedText);
  EXPECT_EQ(readTestFile(target), fixtureBytes);
}

TEST(ZfdFile, SavingRightAfterStartWritesEmptyFieldsZeroCurvesAndTheMagic) {
  TempFolder folder;
  const auto target = folder.file("new.zfd");
  // The exact comparison below shows that none of these ten 0xEE bytes survive the save.
  writeTestFile(target, Bytes(10, 0xEE));  // an older file is replaced
  ASSERT_TRUE(SaveDataToFile(MapImage(), target).ok);
  // A default MapImage is all zeros except the seven magic letters at 198..204, and byte 205 stays
  // zero as their NUL.
  Bytes expected(45928, 0);
  const Bytes magic = {'Z', 'T', 'F', 'D', '0', '0', '6'};
  std::copy(magic.begin(), magic.end(), expected.begin() + 198);
  EXPECT_EQ(readTestFile(target), expected);
}

TEST(ZfdFile, SaveIntoAMissingFolderFailsWithAReason) {
  TempFolder folder;
  const MapSaveResult saved = SaveDataToFile(MapImage(), folder.file("no/such/folder/map.zfd"));
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.message.empty());
  EXPECT_NE(saved.message, kMapFileSavedText);
}

TEST(ZfdFile, ShortOrLongFilesReadWithinTheImage) {
  // With no input the image stays all zeros, even where the magic would sit, so the magic check
  // fails.
  const ZfdFile empty = readZfd({});
  EXPECT_FALSE(empty.magicAccepted);
  EXPECT_EQ(empty.image.image(), Bytes(45928, 0));

  Bytes shortFile(200, 0);
  shortFile[0] = 'A';
  // Only the first two magic letters are given, in lower case, and that is enough for the check.
  shortFile[198] = 'z';
  shortFile[199] = 't';
  const ZfdFile cut = readZfd(shortFile);
  EXPECT_TRUE(cut.magicAccepted);
  EXPECT_EQ(cut.image.fieldText(FileInfoField::Author), "A");
  EXPECT_EQ(cut.image.calibration(), CalibrationSet{});

  // The 50000 bytes are cut to the 45928-byte image, and 'A' in the magic position fails the
  // check.
  Bytes longFile(50000, 0x41);
  const ZfdFile big = readZfd(longFile);
  EXPECT_FALSE(big.magicAccepted);
  EXPECT_EQ(big.image.image(), Bytes(45928, 0x41));
}

TEST(Z5uFile, ReadsLittleEndianNumbersAndSinglePrecisionCurves) {
  const Z5uFile file = readZ5u(readTestFile(mapsFixture("free_edition.z5u")));
  EXPECT_TRUE(file.formatAccepted());
  EXPECT_EQ(file.unused, 12345);
  EXPECT_EQ(file.start[0], 1.0f);
  EXPECT_EQ(file.start[20], 11.0f);
  EXPECT_EQ(file.idle[3], 10.75f);
  EXPECT_EQ(file.load[63][24], 75.0f);

  // 4, then 7, then the first start value 12.5 (41 48 00 00); the rest of the file is missing.
  const Bytes shortFile = {4, 0, 0, 0, 7, 0, 0, 0, 0x00, 0x00, 0x48, 0x41, 0x00, 0x00};
  // These 14 bytes hold the format number 4, the unused word 7, one float and two stray bytes, so
  // every value past them reads as zero.
  const Z5uFile cut = readZ5u(shortFile);
  EXPECT_TRUE(cut.formatAccepted());
  EXPECT_EQ(cut.unused, 7);
  EXPECT_EQ(cut.start[0], 12.5f);
  EXPECT_EQ(cut.start[1], 0.0f);
  EXPECT_EQ(cut.load[0][0], 0.0f);

  // The format number is a little-endian 32-bit word that must equal 4. With 01 as its high byte
  // it becomes another number, and an empty file has no number at all.
  EXPECT_FALSE(readZ5u(Bytes{5, 0, 0, 0}).formatAccepted());
  EXPECT_FALSE(readZ5u(Bytes{4, 0, 0, 1}).formatAccepted());
  EXPECT_FALSE(readZ5u({}).formatAccepted());
}

TEST(KvzFile, ReadsTheCurvesAndSkipsTheUnusedBlock) {
  const KvzFile file = readKvz(readTestFile(mapsFixture("kvrn.kvz")));
  EXPECT_EQ(file.load[0][0], 21);
  EXPECT_EQ(file.load[15][15], 66);  // 20 + 30 + 16
  EXPECT_EQ(file.start[0], 10);
  EXPECT_EQ(file.idle[0], 30);
  EXPECT_EQ(file.idle[15], 15);
}

TEST(KvzFile, MissingBytesOfAShortFileReadAsZero) {
  // 260 bytes cover the 256 load bytes (16 curves of 16) and the first four start bytes, so
  // start[4] and the whole idle curve lie past the end.
  Bytes shortFile(260, 0x10);
  const KvzFile file = readKvz(shortFile);
  EXPECT_EQ(file.load[15][15], 0x10);
  EXPECT_EQ(file.start[3], 0x10);
  EXPECT_EQ(file.start[4], 0);
  EXPECT_EQ(file.idle[0], 0);
  const KvzFile none = readKvz({});
  EXPECT_EQ(none.load[0][0], 0);
}

TEST(FileHead, ReadsAtMostTheLayoutAndReportsMissingFiles) {
  TempFolder folder;
  const auto path = folder.file("big.kvz");
  writeTestFile(path, Bytes(100000, 7));
  Bytes bytes;
  std::string error;
  // A 100000-byte file yields only its first 304 bytes, the kvz layout size.
  ASSERT_TRUE(readFileHead(path, mapFileLayoutSize(MapFileFormat::Kvz), bytes, error));
  EXPECT_EQ(bytes, Bytes(304, 7));

  // The failed read also empties the buffer, which still held 304 bytes from the read above.
  EXPECT_FALSE(readFileHead(folder.file("missing.zfd"), 45928, bytes, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(bytes.empty());
  error.clear();
  EXPECT_FALSE(readFileHead(folder.file(""), 45928, bytes, error));  // the folder itself
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zelt
