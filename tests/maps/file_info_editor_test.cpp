/*
 * Checks the vehicle make and engine volume lists, and FileInfoEditor, which edits the text fields
 * and password of a MapImage header. The editor reads the map's fields when it is built, holds the
 * edits within each control's limits, and writes them back only on store(). On store it trims and
 * upper-cases where needed, looks up list entries by index and writes the password as a code. Some
 * checks read raw header bytes at fixed offsets to show the stored layout.
 */
#include <gtest/gtest.h>

#include "maps/file_info_editor.h"
#include "maps/vehicle_lists.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// Copies count bytes of the map header starting at offset from.
Bytes headerBytes(const MapImage& map, std::size_t from, std::size_t count) {
  return Bytes(map.header().begin() + static_cast<std::ptrdiff_t>(from),
               map.header().begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(VehicleLists, HoldTheMakesAndVolumesInTheirOrder) {
  // The make list contains Cyrillic entries, and one entry keeps a trailing space.
  EXPECT_EQ(kVehicleMakes.size(), 280u);
  EXPECT_EQ(kVehicleMakes[0], "ACURA");
  EXPECT_EQ(kVehicleMakes[51], "DAF / VDL");
  EXPECT_EQ(kVehicleMakes[219], "АВІА");
  EXPECT_EQ(kVehicleMakes[279], "ЯВА");
  EXPECT_EQ(kVehicleMakes[212], "XIN KAI ");
  EXPECT_EQ(kEngineVolumes.size(), 66u);
  EXPECT_EQ(kEngineVolumes[0], "50");
  EXPECT_EQ(kEngineVolumes[10], "550");
  // Volumes step by 100 from index 11 (600), so 1600 falls at index 21.
  EXPECT_EQ(kEngineVolumes[11], "600");
  EXPECT_EQ(kEngineVolumes[65], "6000");
}

TEST(FileInfoEditor, OpensWithTheMapsFieldsAndDecodedPassword) {
  MapImage map;
  map.setFieldText(FileInfoField::Author, "\xC8\xE2\xE0\xED");  // "Иван"
  map.setFieldText(FileInfoField::Vehicle, "\xC2\xC0\xC7");     // "ВАЗ"
  map.setFieldText(FileInfoField::Note, "\xF2\xE5\xF1\xF2");    // "тест"
  map.setFieldText(FileInfoField::EngineVolume, "1600");
  // The stored password code decodes to "abc" when the editor opens.
  map.setPasswordCode("636261");
  const FileInfoEditor editor(map);
  // The author comes back upper-cased.
  EXPECT_EQ(editor.author(), "ИВАН");
  ASSERT_GE(editor.vehicleIndex(), 0);
  EXPECT_EQ(kVehicleMakes[static_cast<std::size_t>(editor.vehicleIndex())], "ВАЗ");
  EXPECT_EQ(editor.engineVolumeIndex(), 21);  // 600, 700, …, 1600
  EXPECT_EQ(editor.note(), "тест");
  EXPECT_EQ(editor.password(), "abc");
}

TEST(FileInfoEditor, UnknownMakeOpensWithNoChoiceAndStoresAnEmptyVehicle) {
  MapImage map;
  // Neither value is in its list, so the editor opens with index -1 for both.
  map.setFieldText(FileInfoField::Vehicle, "TRABANT 601");
  map.setFieldText(FileInfoField::EngineVolume, "1650");
  FileInfoEditor editor(map);
  EXPECT_EQ(editor.vehicleIndex(), -1);
  EXPECT_EQ(editor.engineVolumeIndex(), -1);
  // store() with no selection writes an empty field instead of keeping the old text.
  EXPECT_TRUE(editor.store().ok);
  EXPECT_EQ(map.fieldText(FileInfoField::Vehicle), "");
  EXPECT_EQ(map.fieldText(FileInfoField::EngineVolume), "");
}

TEST(FileInfoEditor, MakeWithTrailingSpaceIsFoundAgainAfterBeingStoredTrimmed) {
  MapImage map;
  FileInfoEditor editor(map);
  editor.setVehicleIndex(212);  // "XIN KAI "
  ASSERT_TRUE(editor.store().ok);
  // The 16-byte field at offset 31 holds the make without its trailing space, then a NUL, then
  // space padding. The next check shows that the lookup still finds index 212.
  EXPECT_EQ(headerBytes(map, 31, 16),
            (Bytes{'X', 'I', 'N', ' ', 'K', 'A', 'I', 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
  EXPECT_EQ(FileInfoEditor(map).vehicleIndex(), 212);
}

TEST(FileInfoEditor, StoreWritesTrimmedFieldsAndTheCodedPassword) {
  MapImage map;
  FileInfoEditor editor(map);
  editor.setAuthor("  petrov ");
  editor.setNote(" Зима ");
  editor.setEngineVolumeIndex(0);
  editor.setVehicleIndex(0);
  editor.setPassword("12345678");
  const FileInfoStoreResult result = editor.store();
  EXPECT_TRUE(result.ok);
  // store() only changes the map in memory, and the message tells the user so.
  EXPECT_EQ(result.message, "Данные сохранены в карту в памяти. В файл они попадут, когда карта будет сохранена.");
  EXPECT_EQ(map.fieldText(FileInfoField::Author), "PETROV");
  // The note is stored as four single-byte code-page characters, after trimming.
  EXPECT_EQ(map.fieldText(FileInfoField::Note), "\xC7\xE8\xEC\xE0");
  // The volume field at offset 193 holds "50", a NUL and space padding.
  EXPECT_EQ(headerBytes(map, 193, 5), (Bytes{'5', '0', 0, ' ', ' '}));
  EXPECT_EQ(map.fieldText(FileInfoField::Vehicle), "ACURA");
  EXPECT_EQ(map.passwordCode(), "3837363534333231");
  // Header byte 221 is zero after store().
  EXPECT_EQ(map.header()[221], 0);
  EXPECT_EQ(map.magic(), "ZTFD006");
}

TEST(FileInfoEditor, EditsAreHeldToTheirControlsLimits) {
  MapImage map;
  FileInfoEditor editor(map);
  // The author is cut to 30 characters and upper-cased, and that includes Cyrillic letters.
  editor.setAuthor(std::string(40, 'a'));
  EXPECT_EQ(editor.author(), std::string(30, 'A'));
  editor.setAuthor("ёжик");
  EXPECT_EQ(editor.author(), "ЁЖИК");
  std::string longNote;
  for (int i = 0; i < 150; ++i) longNote += "я";
  editor.setNote(longNote);
  // The note limit is 145 characters. Each "я" takes two UTF-8 bytes, so 290 bytes are kept.
  EXPECT_EQ(editor.note(), longNote.substr(0, 2 * 145));  // characters count, not bytes
  // The password limit is eight characters.
  editor.setPassword("абвгдежзий");                       // ten characters
  EXPECT_EQ(editor.password(), "абвгдежз");
  editor.setPassword("a\xE2\x82\xACz");  // "€" exists in the code page
  EXPECT_EQ(editor.password(), "a€z");
  // A character the code page lacks is shown as "?".
  editor.setPassword("a\xF0\x9F\x98\x80");  // an emoji does not: it is shown as "?"
  EXPECT_EQ(editor.password(), "a?");
  // Index 280 is one past the last make, so the editor reports no choice.
  editor.setVehicleIndex(280);
  EXPECT_EQ(editor.vehicleIndex(), -1);
}

TEST(FileInfoEditor, ForeignPasswordCodeIsShownAsDecodedAndHeldToEightCharacters) {
  MapImage map;
  // A foreign file whose password text runs on without a NUL into the reserved bytes.
  Bytes image = map.image();
  const std::string code = "  4241414141414141414141  ";
  std::copy(code.begin(), code.end(), image.begin() + 205);
  ASSERT_TRUE(map.setFromImage(image));
  FileInfoEditor editor(map);
  // The decoded password is held to eight characters, so store() writes a 16-digit code.
  EXPECT_EQ(editor.password(), "AAAAAAAA");
  ASSERT_TRUE(editor.store().ok);
  EXPECT_EQ(map.passwordCode(), "4141414141414141");
}

}  // namespace
}  // namespace zelt
