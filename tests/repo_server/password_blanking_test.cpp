/*
 * Checks blankPasswordCode, which rewrites the password field of a map image in place. Each case
 * puts 28 bytes at offset 198 of an image that is otherwise filled with 0x11, then compares the
 * same 28 bytes afterwards. Neighbouring bytes are also checked, so a write outside the field
 * shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "password_blanking.h"
#include "util/bytes.h"

namespace zelt::repo {
namespace {

// Bytes 198 to 225 of a map image: magic, password field, the first reserved bytes.
Bytes around(const Bytes& image) {
  return Bytes(image.begin() + 198, image.begin() + 226);
}

// Every byte outside the given span stays 0x11, so a surviving 0x11 marks where the blanking
// stopped.
Bytes imageWith(const Bytes& from198) {
  Bytes image(45928, 0x11);
  std::copy(from198.begin(), from198.end(), image.begin() + 198);
  return image;
}

struct BlankCase {
  const char* what;
  Bytes before;  // from offset 198
  Bytes after;
};

TEST(PasswordBlanking, LeavesWhatAnEmptyPasswordLeaves) {
  // Every result has a NUL at 205, spaces at 206 to 216 and zeros at 217 to 221, whatever was
  // there before. As the last two cases show, bytes from 222 on keep their old values.
  const BlankCase cases[] = {
      {"no password, zeros after the NUL",
       {'Z', 'T', 'F', 'D', '0', '0', '6', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {'Z', 'T', 'F', 'D', '0', '0', '6', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"two characters",
       {'Z', 'T', 'F', 'D', '0', '0', '6', '3', '2', '3', '1', 0, ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', 0,   0,   0,   0,   0,   0,   0, 0,   0},
       {'Z', 'T', 'F', 'D', '0', '0', '6', 0, ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', 0,   0,   0, 0,   0,   0,   0,   0,   0}},
      {"six characters: the NUL lies in the reserved bytes",
       {'Z', 'T', 'F', 'D', '0', '0', '6', '3', '6', '3', '5', '3', '4', '3',
        '3', '3', '2', '3', '1', 0,   0,   0,   0,   0,   0,   0,   0,   0},
       {'Z', 'T', 'F', 'D', '0', '0', '6', 0, ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', 0,   0,   0, 0,   0,   0,   0,   0,   0}},
      {"eight characters: NUL at 221",
       {'Z', 'T', 'F', 'D', '0', '0', '6', '3', '8', '3', '7',  '3',  '6',  '3',
        '5', '3', '4', '3', '3', '3', '2', '3', '1', 0,   0x11, 0x11, 0x11, 0x11},
       {'Z', 'T', 'F', 'D', '0', '0', '6', 0, ' ', ' ', ' ',  ' ',  ' ',  ' ',
        ' ', ' ', ' ', ' ', ' ', 0,   0,   0, 0,   0,   0x11, 0x11, 0x11, 0x11}},
      {"no NUL up to 221: 205..221 blanked, nothing beyond",
       {'Z', 'T', 'F', 'D', '0', '0', '6', 'A', 'A', 'A', 'A', 'A', 'A', 'A',
        'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'},
       {'Z', 'T', 'F', 'D', '0', '0', '6', 0, ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', 0,   0,   0, 0,   0,   'A', 'A', 'A', 'A'}},
  };
  for (const BlankCase& c : cases) {
    Bytes image = imageWith(c.before);
    blankPasswordCode(image);
    EXPECT_EQ(around(image), c.after) << c.what;
    // The byte just before the span and the last byte of the image must still hold the fill value.
    EXPECT_EQ(image[197], 0x11) << c.what;
    EXPECT_EQ(image[45927], 0x11) << c.what;
  }
}

TEST(PasswordBlanking, LeavesAnImageTooShortForTheFieldAlone) {
  // A 221-byte image ends at offset 220, one short of the field's last byte at 221, so it is left
  // as it is; an empty image likewise.
  Bytes image(221, 'A');
  blankPasswordCode(image);
  EXPECT_EQ(image, Bytes(221, 'A'));
  Bytes empty;
  blankPasswordCode(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace zelt::repo
