#include <gtest/gtest.h>

#include "maps/password_coding.h"

namespace zelt {
namespace {

TEST(PasswordCoding, EncodesCharactersLastFirstAsUpperCaseHex) {
  struct Case {
    std::string text;
    std::string coded;
  };
  const Case cases[] = {
      {"abc", "636261"},
      {"", ""},
      {"A", "41"},
      {"\xC0\xFF", "FFC0"},  // "Ая" in code page 1251
      {"12345678", "3837363534333231"},
      {std::string("\0z", 2), "7A00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeString(c.text), c.coded);
    EXPECT_EQ(DecodeString(c.coded), c.text);
  }
}

TEST(PasswordCoding, DecodingIsLenientWithOddOrForeignText) {
  EXPECT_EQ(DecodeString("41"), "A");
  EXPECT_EQ(DecodeString("ff"), "\xFF");
  EXPECT_EQ(DecodeString("5636261"), "abc");  // odd length: the first digit is lost
  EXPECT_EQ(DecodeString("6"), "");
  EXPECT_EQ(DecodeString("63ZZ61"), "ac");  // a pair that is not hexadecimal gives nothing
  EXPECT_EQ(DecodeString("  "), "");
}

}  // namespace
}  // namespace zelt
