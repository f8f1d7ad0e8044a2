/*
 * Pins the byte layout of the 45928-byte map image. Text fields start at offset 0, the magic sits
 * at 198 with the password code behind it, the 209 curve slots of 27 doubles (216 bytes each)
 * start at 720, and the 64 parameter bytes start at 45864. Setters write into this layout and
 * getters read back from it. setFromImage takes only a block of the exact size and copies it
 * verbatim, so bytes nobody interprets survive a round trip.
 */
#include <gtest/gtest.h>

#include "maps/map_image.h"

namespace zelt {
namespace {

// Copies count bytes starting at from, and callers keep from + count within the image.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(MapImage, StartsAsZerosWithTheMagicAndItsNul) {
  const Bytes image = MapImage().image();
  ASSERT_EQ(image.size(), 45928u);
  EXPECT_EQ(slice(image, 198, 8), (Bytes{'Z', 'T', 'F', 'D', '0', '0', '6', 0}));
  for (std::size_t i = 0; i < image.size(); ++i) {
    // Bytes 198..204 hold the magic letters, and everything else, including the NUL at 205, must
    // be zero.
    if (i < 198 || i > 204) {
      ASSERT_EQ(image[i], 0) << i;
    }
  }
  MapImage map;
  EXPECT_EQ(map.magic(), "ZTFD006");
  EXPECT_EQ(map.passwordCode(), "");
  EXPECT_EQ(map.fieldText(FileInfoField::Author), "");
}

TEST(MapImage, CurveArrayAndParameterImageSitAtTheirOffsets) {
  MapImage map;
  map.calibration().setValue(0, 0, 1.0);      // 00 00 00 00 00 00 F0 3F
  map.calibration().setValue(208, 26, -2.5);  // 00 00 00 00 00 00 04 C0
  map.params()[0] = 4;
  map.params()[63] = 0xA5;
  const Bytes image = map.image();
  EXPECT_EQ(slice(image, 720, 8), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  // Slot 208 position 26 is the last double: 720 + 208 × 216 + 26 × 8 = 45856, and it ends at
  // 45864, where the parameter image starts.
  EXPECT_EQ(slice(image, 45856, 8), (Bytes{0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
  EXPECT_EQ(image[45864], 4);
  // The 64 parameter bytes end at 45927, the last byte of the image.
  EXPECT_EQ(image[45927], 0xA5);
}

TEST(MapImage, TextFieldsGetTextNulThenSpaces) {
  MapImage map;
  map.setFieldText(FileInfoField::Author, "\xC8\xC2\xC0\xCD");  // "ИВАН"
  map.setFieldText(FileInfoField::EngineVolume, "1600");
  map.setFieldText(FileInfoField::Vehicle, "ABCDEFGHIJKLMNOPQRS");  // longer than the field
  const Bytes image = map.image();
  Bytes author = {0xC8, 0xC2, 0xC0, 0xCD, 0};
  // The author field is 31 bytes long: the text, a NUL, then spaces to the end.
  author.resize(31, ' ');
  EXPECT_EQ(slice(image, 0, 31), author);
  EXPECT_EQ(slice(image, 193, 5), (Bytes{'1', '6', '0', '0', 0}));
  // The 16-byte vehicle field keeps 15 letters and its NUL, so stored text is always at least one
  // byte shorter than its field.
  EXPECT_EQ(slice(image, 31, 16),
            (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0}));
  EXPECT_EQ(image[47], 0);  // the note field is untouched
  EXPECT_EQ(map.fieldText(FileInfoField::Vehicle), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(map.magic(), "ZTFD006");
}

TEST(MapImage, EightCharacterPasswordRunsIntoTheReservedBytesUpTo221) {
  MapImage map;
  // The code is stored as its own characters from 205 onwards, over the magic's NUL. Sixteen of
  // them fill 205..220 and put the NUL at 221.
  map.setPasswordCode("3837363534333231");
  Bytes image = map.image();
  EXPECT_EQ(slice(image, 198, 24), (Bytes{'Z', 'T', 'F', 'D', '0', '0', '6', '3', '8', '3', '7', '3',
                                          '6', '3', '5', '3', '4', '3', '3', '3', '2', '3', '1', 0}));
  EXPECT_EQ(map.passwordCode(), "3837363534333231");

  // A shorter password later leaves no digits of the old one behind the new NUL.
  map.setPasswordCode("41");
  // The new code, its NUL and spaces fill 205..216, and bytes 217..221 go back to zero.
  image = map.image();
  EXPECT_EQ(slice(image, 205, 17),
            (Bytes{'4', '1', 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0}));
  EXPECT_EQ(map.passwordCode(), "41");

  map.setPasswordCode("");
  image = map.image();
  EXPECT_EQ(image[205], 0);
  EXPECT_EQ(image[206], ' ');
  EXPECT_EQ(map.passwordCode(), "");
}

TEST(MapImage, ACodeLongerThanEightCharactersIsCut) {
  MapImage map;
  // Only the first sixteen characters of the code are kept, so the NUL still lands at 221.
  map.setPasswordCode("303132333435363738394142");
  EXPECT_EQ(map.passwordCode(), "3031323334353637");
  EXPECT_EQ(map.image()[221], 0);
}

// setFromImage copies the block verbatim. fieldText therefore reads all 31 author bytes when no
// NUL ends them, and the code is read from 205 up to the NUL at 207.
TEST(MapImage, WholeBlockRoundTripKeepsBytesNobodyInterprets) {
  Bytes block(45928, 0);
  block[0] = 'X';  // author without any NUL in its field
  for (std::size_t i = 1; i < 31; ++i) block[i] = 'Y';
  const Bytes magic = {'z', 't', 'Q', 'Q', 'Q', 'Q', 'Q', '6', '3', 0};
  std::copy(magic.begin(), magic.end(), block.begin() + 198);
  block[300] = 0x5A;  // reserved
  block[719] = 0x01;
  block[720 + 7] = 0x40;                      // slot 0 position 0 = 2.0
  block[720 + 216 * 100 + 8 * 3 + 7] = 0x7F;  // a reserved slot holding a NaN pattern
  block[720 + 216 * 100 + 8 * 3 + 6] = 0xF8;
  block[45864 + 10] = 0x33;
  MapImage map;
  ASSERT_TRUE(map.setFromImage(block));
  EXPECT_EQ(map.image(), block);
  EXPECT_EQ(map.calibration().value(0, 0), 2.0);
  EXPECT_EQ(map.fieldText(FileInfoField::Author), "XYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY");
  // The magic reads as the seven bytes at 198..204, whatever they are.
  EXPECT_EQ(map.magic(), "ztQQQQQ");
  EXPECT_EQ(map.passwordCode(), "63");
  EXPECT_TRUE(mapMagicAccepted(map.header()));
}

TEST(MapImage, BlockOfAnyOtherSizeIsRefused) {
  MapImage map;
  map.params()[1] = 3;
  const Bytes before = map.image();
  // A block that is one byte short, one byte long or empty is refused, and the map keeps its
  // earlier bytes.
  EXPECT_FALSE(map.setFromImage(Bytes(45927, 0xFF)));
  EXPECT_FALSE(map.setFromImage(Bytes(45929, 0xFF)));
  EXPECT_FALSE(map.setFromImage(Bytes{}));
  EXPECT_EQ(map.image(), before);
}

TEST(MapImage, MagicNeedsOnlyItsFirstTwoLettersInAnyCase) {
  struct Case {
    std::string magic;
    bool accepted;
  };
  // Only the letters at 198 and 199 are compared, ignoring case, so "Zt12345" passes while a
  // header of zeros fails.
  const Case cases[] = {{"ZTFD006", true}, {"zt", true},       {"Zt12345", true},
                        {"ZX", false},     {"TZFD006", false}, {"", false}};
  for (const auto& c : cases) {
    MapHeader header{};
    std::copy(c.magic.begin(), c.magic.end(), header.begin() + 198);
    EXPECT_EQ(mapMagicAccepted(header), c.accepted) << c.magic;
  }
}

}  // namespace
}  // namespace zelt
