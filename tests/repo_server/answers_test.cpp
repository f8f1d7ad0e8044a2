/*
 * Checks the text answers the repository service builds for the manager client. Some are compared
 * with exact strings, others are parsed back with the client's own scanners, parseEntryList and
 * parseDownloadAnswer. Covers the entry list and its masking of marker characters, the Base64
 * encoder, the map download answer and the answer for an unsupported client version.
 */
#include <gtest/gtest.h>

#include "answers.h"
#include "repository/answer_scanner.h"

namespace zelt::repo {
namespace {

TEST(ListAnswer, IsOneDivItemPerEntryWithSevenFieldsAndAnEmptyCode) {
  const std::vector<EntrySummary> entries = {
      {1, "IVAN", "VAZ", "test", "1.6", "ZTFD006"},
      {12, "\xC8\xC2\xC0\xCD", "\xC3\xC0\xC7", "+5% & more", "2.4", ""},
  };
  // Each field starts with # and ends with $, and each entry writes seven fields from six values,
  // the last one empty; bytes above 0x7F pass through unchanged.
  EXPECT_EQ(buildListAnswer(entries),
            "<html><body>\n"
            "<div>#1$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#$</div>\n"
            "<div>#12$#\xC8\xC2\xC0\xCD$#\xC3\xC0\xC7$#+5% & more$#2.4$#$#$</div>\n"
            "</body></html>\n");
}

TEST(ListAnswer, OfNoEntriesIsStillNotEmpty) {
  // An empty list still carries its html and body lines, so the parser does not take it for an
  // empty reply.
  const std::string answer = buildListAnswer({});
  EXPECT_FALSE(answer.empty());
  const EntryListAnswer parsed = parseEntryList(answer);
  EXPECT_FALSE(parsed.empty);
  EXPECT_FALSE(parsed.wrongVersion);
  EXPECT_TRUE(parsed.entries.empty());
}

TEST(ListAnswer, TextsHoldingMarkersCannotBreakTheList) {
  const std::vector<EntrySummary> entries = {
      {1, "A$B", "#VAZ", "*&x&* <div>y</div> %%%z&&&", "1\n6", "ZT"},
      {2, "PETR", "VAZ", "ok", "1.6", "ZT"},
  };
  const EntryListAnswer parsed = parseEntryList(buildListAnswer(entries));
  EXPECT_FALSE(parsed.wrongVersion);
  ASSERT_EQ(parsed.entries.size(), 2u);
  // Every marker byte or sequence becomes as many ? as it had bytes, so '<div>' turns into five
  // and the newline into one, and the second entry parses untouched.
  EXPECT_EQ(parsed.entries[0],
            (RepositoryEntry{"1", "A?B", "?VAZ", "??x?? ?????y?????? ???z???", "1?6", "ZT", ""}));
  EXPECT_EQ(parsed.entries[1], (RepositoryEntry{"2", "PETR", "VAZ", "ok", "1.6", "ZT", ""}));
}

TEST(Base64, EncodesTheStandardAlphabetWithFill) {
  struct Case {
    Bytes bytes;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{'f'}, "Zg=="},
      {{'f', 'o'}, "Zm8="},
      {{'f', 'o', 'o'}, "Zm9v"},
      {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
      {{0xFB, 0xFF, 0xBF}, "+/+/"},
      {{0x00, 0x00}, "AAA="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeBase64(c.bytes), c.text);
  }
}

TEST(MapAnswer, IsReadBackByTheClientByteForByte) {
  // Each byte is i*7+3 cut to eight bits; 7 is odd, so every 256-byte run holds every byte value
  // once.
  Bytes image(45928);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  const std::string answer = buildMapAnswer(image);
  EXPECT_TRUE(answer.find("%%%") != std::string::npos);
  const DownloadAnswer parsed = parseDownloadAnswer(answer);
  ASSERT_EQ(parsed.verdict, DownloadVerdict::Map);
  EXPECT_EQ(parsed.mapFile, image);
  EXPECT_FALSE(parseEntryList(answer).wrongVersion);
}

TEST(OtherVersionAnswer, IsTheWrongItemForListsAndDownloads) {
  const std::string answer = buildOtherVersionAnswer();
  EXPECT_NE(answer.find("*&Client version not supported, use version 3&*"), std::string::npos);
  EXPECT_TRUE(parseEntryList(answer).wrongVersion);
  EXPECT_EQ(parseDownloadAnswer(answer).verdict, DownloadVerdict::WrongVersion);
}

}  // namespace
}  // namespace zelt::repo
