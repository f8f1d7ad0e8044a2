/*
 * Tests scanAnswer, which finds four kinds of delimited items in a server answer: "<div>…</div>",
 * "#…$", "*&…&*" and "%%%…&&&". Each item carries its kind, the offset of its start marker and the
 * text between the markers. parseEntryList turns the "#…$" fields that follow each "<div>" into
 * RepositoryEntry values, and a "*&…&*" item flags a wrong version. parseDownloadAnswer
 * base64-decodes the first "%%%…&&&" item unless a version refusal comes before it. The fixtures
 * are read from the test data directory as raw bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repository/answer_scanner.h"
#include "repository_test_support.h"
#include "text/cp1251.h"

namespace zelt {
namespace {

using Kind = AnswerItemKind;

// Example trace for "#a$b$#c$": the Dt item at offset 0 holds "a", and scanning resumes after the
// "$" at offset 2. So "b$" forms no item, and the next Dt starts at offset 5 with "c".
TEST(AnswerScanner, FindsEveryKindOfItemInPositionOrder) {
  struct Case {
    const char* answer;
    std::vector<AnswerItem> items;
  };
  // In "&*#x$*&" the leading "&*" is only an end marker and the trailing "*&" is never closed, so
  // only the field at offset 2 counts.
  const Case cases[] = {
      {"", {}},
      {"plain text", {}},
      {"<div></div>#1$#Ivan$", {{Kind::Div, 0, ""}, {Kind::Dt, 11, "1"}, {Kind::Dt, 14, "Ivan"}}},
      // Items of different kinds may nest: the entry's fields lie inside its "div" item.
      {"<div>#1$#Ivan$</div>", {{Kind::Div, 0, "#1$#Ivan$"}, {Kind::Dt, 5, "1"}, {Kind::Dt, 8, "Ivan"}}},
      {"x*&no&*y%%%QUJD&&&", {{Kind::Wrong, 1, "no"}, {Kind::In, 8, "QUJD"}}},
      // The end marker is the first one after the start marker.
      {"#a$b$#c$", {{Kind::Dt, 0, "a"}, {Kind::Dt, 5, "c"}}},
      {"#$", {{Kind::Dt, 0, ""}}},
      // A start marker without an end marker begins nothing.
      {"#open", {}},
      {"<div>#1$", {{Kind::Dt, 5, "1"}}},
      {"%%%AAAA&&", {}},
      {"*&", {}},
      {"&*#x$*&", {{Kind::Dt, 2, "x"}}},
      // Markers cut off at the very end of the answer.
      {"#1$<di", {{Kind::Dt, 0, "1"}}},
      {"#1$%%", {{Kind::Dt, 0, "1"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scanAnswer(c.answer), c.items) << '"' << c.answer << '"';
  }
}

TEST(AnswerScanner, ReadsNothingBeyondAnAnswerThatEndsInsideAMarker) {
  // Copies of exactly this length, so that the sanitizer catches a read past the end.
  for (const std::string text : {"<", "<div", "</div", "%", "%%%", "%%%&", "%%%&&", "*", "*&&", "#", "$"}) {
    const std::vector<char> exact(text.begin(), text.end());
    const std::vector<AnswerItem> items = scanAnswer(std::string_view(exact.data(), exact.size()));
    EXPECT_TRUE(items.empty()) << text;
  }
}

TEST(EntryList, FillsTheSevenFieldsOfEachEntryCutToTheirSizes) {
  // The fields hold code page 1251 bytes, so the Cyrillic ones are converted to UTF-8 before they
  // are compared with the literals.
  const EntryListAnswer list = parseEntryList(readAnswerFixture("list_answer.txt"));
  EXPECT_FALSE(list.empty);
  EXPECT_FALSE(list.wrongVersion);
  ASSERT_EQ(list.entries.size(), 3u);

  const RepositoryEntry& first = list.entries[0];
  EXPECT_EQ(first.ID, "12");
  EXPECT_EQ(cp1251ToUtf8(first.Autor), "Иван Петров");
  EXPECT_EQ(cp1251ToUtf8(first.Avto), "ВАЗ 2106");
  EXPECT_EQ(cp1251ToUtf8(first.Prim), "Зимняя карта");
  EXPECT_EQ(first.EngineV, "1.6");
  EXPECT_EQ(first.VersionSystem, "ZTFD006");
  EXPECT_EQ(first.Key, "3132333435");

  const RepositoryEntry& second = list.entries[1];
  EXPECT_EQ(second.ID, "12345678");                  // 10 digits cut to 8
  EXPECT_EQ(second.Prim, std::string(147, '\xC6'));  // 200 × "Ж" cut to 147 characters
  EXPECT_EQ(second.EngineV, "1500");

  EXPECT_EQ(list.entries[2].Key, "");
}

TEST(EntryList, FieldsOutsideAnEntryAndBeyondTheSeventhAreDropped) {
  // "#stray$" comes before any "<div>" and "#extra$" is an eighth field, so both are ignored.
  // Fields fill ID, Autor, Avto, Prim, EngineV, VersionSystem and Key in that order. A second
  // entry with only its ID leaves its other fields empty.
  const EntryListAnswer list = parseEntryList("#stray$<div></div>#1$#a$#b$#c$#d$#e$#f$#extra$<div></div>#2$");
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].ID, "1");
  EXPECT_EQ(list.entries[0].Key, "f");
  EXPECT_EQ(list.entries[1].ID, "2");
  EXPECT_EQ(list.entries[1].Autor, "");
}

TEST(EntryList, EmptyAnswersAndAnswersWithoutEntries) {
  struct Case {
    const char* answer;
    bool empty;
    bool wrongVersion;
  };
  // Only a zero-length answer counts as empty. HTML without items is not empty, and a "*&…&*" item
  // alone sets wrongVersion.
  const Case cases[] = {{"", true, false}, {"<html></html>", false, false}, {"*&v2&*", false, true}};
  for (const auto& c : cases) {
    const EntryListAnswer list = parseEntryList(c.answer);
    EXPECT_EQ(list.empty, c.empty) << c.answer;
    EXPECT_EQ(list.wrongVersion, c.wrongVersion) << c.answer;
    EXPECT_TRUE(list.entries.empty()) << c.answer;
  }
}

TEST(DownloadAnswer, DecodesTheMapFromItsBase64Lines) {
  const DownloadAnswer answer = parseDownloadAnswer(readAnswerFixture("download_answer.txt"));
  ASSERT_EQ(answer.verdict, DownloadVerdict::Map);
  ASSERT_EQ(answer.mapFile.size(), 600u);
  // Every byte equals its index modulo 251, so a byte lost or repeated where the base64 lines are
  // joined shows up at its position.
  for (std::size_t i = 0; i < answer.mapFile.size(); ++i) {
    ASSERT_EQ(answer.mapFile[i], i % 251) << i;
  }
}

TEST(DownloadAnswer, TheFirstMapOrRefusalDecides) {
  struct Case {
    std::string answer;
    DownloadVerdict verdict;
    Bytes mapFile;
  };
  // The first map or refusal item wins, and a second map is ignored. A "<div>" with no map gives
  // NothingFound. A bad base64 payload or an empty one gives BadMap, even though decodeBase64
  // accepts an empty text.
  const Case cases[] = {
      {readAnswerFixture("refusal_answer.txt"), DownloadVerdict::WrongVersion, {}},
      {"", DownloadVerdict::Empty, {}},
      {"<div>#1$</div>", DownloadVerdict::NothingFound, {}},
      {"%%%QUJD&&&*&x&*", DownloadVerdict::Map, {'A', 'B', 'C'}},
      {"*&x&*%%%QUJD&&&", DownloadVerdict::WrongVersion, {}},
      {"%%%QQ==&&&%%%QUJD&&&", DownloadVerdict::Map, {'A'}},
      {"%%%QU!D&&&", DownloadVerdict::BadMap, {}},
      {"%%%&&&", DownloadVerdict::BadMap, {}},
  };
  for (const auto& c : cases) {
    const DownloadAnswer answer = parseDownloadAnswer(c.answer);
    EXPECT_EQ(answer.verdict, c.verdict) << c.answer;
    EXPECT_EQ(answer.mapFile, c.mapFile) << c.answer;
  }
}

}  // namespace
}  // namespace zelt
