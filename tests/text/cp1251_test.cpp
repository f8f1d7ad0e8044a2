/*
 * Checks the CP1251 helpers. Russian UTF-8 text must encode to the expected single-byte string and
 * decode back unchanged. Characters and bytes that have no mapping must become a replacement, and
 * upper-casing must cover both Latin and Cyrillic letters, including ё.
 */
#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace zelt {
namespace {

TEST(Cp1251, RussianTextRoundTripsThroughTheCodePage) {
  const std::string utf8 = "Бензин 1 Ёё №";
  const std::string bytes = utf8ToCp1251(utf8);
  EXPECT_EQ(bytes, std::string("\xC1\xE5\xED\xE7\xE8\xED\x20\x31\x20\xA8\xB8\x20\xB9"));
  EXPECT_EQ(cp1251ToUtf8(bytes), utf8);
}

TEST(Cp1251, UnmappableCharactersAndBrokenUtf8BecomeTheReplacement) {
  EXPECT_EQ(utf8ToCp1251("a\xE4\xB8\xAD" "b"), "a?b");  // a CJK character
  // A lead byte at the very end of the input, with its continuation bytes missing, yields a single
  // ?.
  EXPECT_EQ(utf8ToCp1251("a\xD0"), "a?");                // cut multi-byte sequence
  EXPECT_EQ(cp1251ToUtf8(std::string("\x98", 1)), "\xEF\xBF\xBD");
}

TEST(Cp1251, UpperCaseCoversLatinAndCyrillic) {
  EXPECT_EQ(cp1251ToUpper(utf8ToCp1251("ваз 2106 lada ё")), utf8ToCp1251("ВАЗ 2106 LADA Ё"));
}

}  // namespace
}  // namespace zelt
