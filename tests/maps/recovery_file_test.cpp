// The recovery file of the map in memory: what it keeps, and that a file that cannot be used
// is refused whole and set aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "maps/recovery_file.h"
#include "maps_test_support.h"
#include "text/recovery_texts.h"
#include "util/crc32.h"

namespace zelt {
namespace {

// Every part of the state differs from its default, and the held controller curves differ from the
// map (20 against 22.5), so a round trip that drops or mixes up any part fails the comparison.
RecoveryState sampleState() {
  RecoveryState s;
  s.map.calibration().setValue(0, 3, 22.5);
  s.map.calibration().setValue(208, 26, -1.0);
  s.map.params()[7] = 0x5A;
  s.map.setFieldText(FileInfoField::Author, "Ivanov");
  s.origin.loadedFrom(CurveSource::File, "car.zfd");
  s.curvesUnkept = true;
  s.paramsFilled = true;
  s.paramsUnkept = false;
  s.controllerChip = 0x12AB34CDU;
  CalibrationSet held;
  held.setValue(0, 3, 20.0);
  s.controllerCurves = held;
  s.curveWriteCut = false;
  return s;
}

// Writes v little-endian, least significant byte first, as the file stores its checksum.
void putLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The file with a changed byte and its checksum made right again: only the content's own
// checks can find the fault.
Bytes withByte(Bytes file, std::size_t at, std::uint8_t value) {
  file[at] = value;
  // The checksum covers every byte before the last four and is stored in those four.
  putLe32(file, file.size() - 4, crc32(std::span<const std::uint8_t>(file).first(file.size() - 4)));
  return file;
}

TEST(RecoveryFile, KeepsTheMapAndWhatFilledItForEveryKindOfSource) {
  struct Case {
    const char* name;
    void (*fill)(RecoveryState&);
  };
  // Each case changes the sample before writing; the controller case also drops the held curves,
  // and the first resets everything to default.
  const Case cases[] = {
      {"nothing filled", [](RecoveryState& s) { s = RecoveryState{}; }},
      {"a file", [](RecoveryState&) {}},
      {"a log", [](RecoveryState& s) { s.origin.loadedFrom(CurveSource::Log, "drive 1.zfl"); }},
      {"the controller",
       [](RecoveryState& s) {
         s.origin.readFromController(0xCAFE0001U);
         s.curveWriteCut = true;
         s.controllerCurves.reset();
       }},
      {"an edit, parameters unkept",
       [](RecoveryState& s) {
         s.origin.edited();
         s.paramsUnkept = true;
         s.curvesUnkept = false;
       }},
      {"a name in Cyrillic", [](RecoveryState& s) { s.origin.loadedFrom(CurveSource::File, "карта.zfd"); }},
  };
  for (const Case& c : cases) {
    RecoveryState state = sampleState();
    c.fill(state);
    const RecoveryReadResult read = parseRecoveryFile(recoveryFileBytes(state));
    ASSERT_EQ(read.status, RecoveryRead::Ok) << c.name;
    EXPECT_TRUE(read.state == state) << c.name;
  }
}

TEST(RecoveryFile, IsItsMagicVersionAndLengthThenTheMapImageThenWhatFilledItThenTheChecksum) {
  RecoveryState state;
  state.origin.loadedFrom(CurveSource::File, "ab");
  state.paramsFilled = true;
  state.controllerChip = 0x01020304U;
  const Bytes file = recoveryFileBytes(state);
  // 45928 image + flags + source + chip + name length + "ab" + controller chip = 45942.
  const Bytes head = {'Z', 'T', 'R', 'E', 'C', 'O', 'V', 0x00, 0x01, 0x00, 0x76, 0xB3, 0x00, 0x00};
  ASSERT_EQ(file.size(), 14u + 45942u + 4u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), file.begin()));
  EXPECT_EQ(file[14 + 198], 'Z');  // the map image's own magic "ZTFD006"
  // Flags and source take a byte each, then the chip in four bytes, the name length in two, the
  // name, and the controller chip 0x01020304 written little-endian.
  const Bytes tail = {0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 'a', 'b', 0x04, 0x03, 0x02, 0x01};
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.begin() + 14 + 45928));
  const std::uint32_t crc = crc32(std::span<const std::uint8_t>(file).first(file.size() - 4));
  EXPECT_EQ(file[file.size() - 4], static_cast<std::uint8_t>(crc));
  // The checksum is stored little-endian: its low byte comes first and its high byte last.
  EXPECT_EQ(file.back(), static_cast<std::uint8_t>(crc >> 24));
}

TEST(RecoveryFile, ADamagedTruncatedOrForeignFileIsRefusedWhole) {
  const Bytes good = recoveryFileBytes(sampleState());
  // The flags byte follows the 14-byte header and the 45928-byte map image.
  const std::size_t flagsAt = 14 + 45928;
  auto cut = [&](std::size_t n) {
    return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
  };
  Bytes flipped = good;
  flipped[14 + 720 + 5] ^= 0x10U;  // one bit of a curve
  Bytes longer = good;
  longer.push_back(0);
  Bytes version2 = good;
  version2[8] = 2;
  // The bare map image lacks the recovery magic, so it is reported as NotRecovery rather than
  // Truncated.
  Bytes map(good.begin() + 14, good.begin() + 14 + 45928);  // a .zfd map, not a recovery file
  struct Case {
    const char* name;
    Bytes bytes;
    RecoveryRead status;
  };
  const Case cases[] = {
      {"empty", {}, RecoveryRead::Truncated},
      {"half the magic", cut(4), RecoveryRead::Truncated},
      {"header cut", cut(12), RecoveryRead::Truncated},
      {"cut in the map image", cut(20000), RecoveryRead::Truncated},
      {"cut in the controller's curves", cut(good.size() - 100), RecoveryRead::Truncated},
      {"checksum cut", cut(good.size() - 1), RecoveryRead::Truncated},
      {"a bit flipped", flipped, RecoveryRead::Damaged},
      {"a byte too many", longer, RecoveryRead::Damaged},
      {"another version", version2, RecoveryRead::OtherVersion},
      {"a map file", map, RecoveryRead::NotRecovery},
      {"unknown flags", withByte(good, flagsAt, 0x20), RecoveryRead::Inconsistent},
      {"unknown source", withByte(good, flagsAt + 1, 9), RecoveryRead::Inconsistent},
      {"curves said but missing", withByte(good, flagsAt, 0x03 & ~0x08), RecoveryRead::Inconsistent},
      {"name longer than the rest", withByte(good, flagsAt + 7, 0xFF), RecoveryRead::Inconsistent},
  };
  // A refusal hands back a default state, so its map image must equal a fresh one.
  const Bytes empty = RecoveryState{}.map.image();
  for (const Case& c : cases) {
    const RecoveryReadResult read = parseRecoveryFile(c.bytes);
    EXPECT_EQ(read.status, c.status) << c.name;
    // Never loaded half: nothing of the file is in the state handed back.
    EXPECT_EQ(read.state.map.image(), empty) << c.name;
    EXPECT_FALSE(read.state.origin.filled()) << c.name;
    EXPECT_FALSE(read.state.controllerCurves.has_value()) << c.name;
    // Each refusal also has reason text to show.
    EXPECT_FALSE(recoveryReadReason(read).empty()) << c.name;
  }
}

TEST(RecoveryFile, IsWrittenReadBackAndAMissingFileMeansTheLastRunEndedCleanly) {
  TempFolder folder;
  const auto path = folder.file("map_recovery.zrc");
  // A missing file reads as Missing, distinct from any refusal.
  EXPECT_EQ(readRecoveryFile(path).status, RecoveryRead::Missing);
  const RecoveryState state = sampleState();
  ASSERT_TRUE(writeRecoveryFile(path, state).ok);
  const RecoveryReadResult read = readRecoveryFile(path);
  ASSERT_EQ(read.status, RecoveryRead::Ok);
  EXPECT_TRUE(read.state == state);
  // The bytes on disk must equal those built in memory.
  EXPECT_EQ(readTestFile(path), recoveryFileBytes(state));
}

TEST(RecoveryFile, AFileThatCannotBeUsedIsSetAsideUnderAFreeNameBesideIt) {
  TempFolder folder;
  const auto path = folder.file("map_recovery.zrc");
  std::string error;
  // The first set-aside takes .bad; the second finds .bad taken and gets .bad-2, and each leaves
  // the original path free with the bytes unchanged.
  for (const char* expected : {"map_recovery.zrc.bad", "map_recovery.zrc.bad-2"}) {
    writeTestFile(path, Bytes{'Z', 'T', 'R'});
    const auto aside = setRecoveryFileAside(path, error);
    ASSERT_TRUE(aside.has_value()) << error;
    EXPECT_EQ(aside->filename(), expected);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(readTestFile(*aside), (Bytes{'Z', 'T', 'R'}));
  }
  // A missing file cannot be set aside; the call returns nothing and fills the error text.
  EXPECT_FALSE(setRecoveryFileAside(folder.file("none"), error).has_value());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zelt
