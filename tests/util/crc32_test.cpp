/*
 * Checks crc32 against well-known CRC-32 values: the empty input gives zero, and 123456789 gives
 * the standard check value CBF43926.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "util/crc32.h"

namespace zelt {
namespace {

TEST(Crc32, GivesTheChecksumsOfTheZipAndPngStandard) {
  struct Case {
    std::string_view text;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000U},
      {"a", 0xE8B7BE43U},
      {"123456789", 0xCBF43926U},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339U},
  };
  for (const Case& c : cases) {
    // crc32 takes bytes, so each text is copied into a byte vector first.
    const std::vector<std::uint8_t> bytes(c.text.begin(), c.text.end());
    EXPECT_EQ(crc32(bytes), c.crc) << c.text;
  }
}

}  // namespace
}  // namespace zelt
