/*
 * Tests decodeBase64(text, out), which returns whether the text is valid base64. The "=" fill is
 * optional, and CR and LF are skipped. A refused text leaves out empty, even when out held bytes
 * before the call.
 */
#include <gtest/gtest.h>

#include "repository/base64.h"

namespace zelt {
namespace {

TEST(Base64, DecodesStandardTextWithOrWithoutFill) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  const Case cases[] = {
      {"", {}},
      {"QQ==", {'A'}},
      {"QUI=", {'A', 'B'}},
      {"QUJD", {'A', 'B', 'C'}},
      {"QQ", {'A'}},
      {"QUI", {'A', 'B'}},
      {"AP8A/w==", {0x00, 0xFF, 0x00, 0xFF}},
      {"+/+/", {0xFB, 0xFF, 0xBF}},
      {"QU\r\nJD\n", {'A', 'B', 'C'}},
  };
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_TRUE(decodeBase64(c.text, out)) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

TEST(Base64, RefusesWhatNoEncoderWrites) {
  // Refused: a lone trailing character, fill in the middle or before more data, a fifth "=",
  // characters outside the alphabet, and bytes above 0x7F.
  for (const char* text : {"Q", "QUJDR", "QU=D", "QQ==QQ==", "QUJD=", "====", "Q===", "QU-D", "QUJ\x80"}) {
    Bytes out = {1, 2, 3};
    EXPECT_FALSE(decodeBase64(text, out)) << text;
    EXPECT_TRUE(out.empty()) << text;
  }
}

}  // namespace
}  // namespace zelt
