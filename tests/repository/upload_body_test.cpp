/*
 * Tests the uploading side. buildUploadBody trims the file info, writes the header length, the
 * header and a 45928-byte map image, and refuses incomplete info or a wrongly sized image before
 * building anything. classifyUploadAnswer and uploadVerdictText turn the server's reply into a
 * verdict and a Russian message. deleteAnswerSucceeded accepts only "GoodF", trimmed and in any
 * letter case.
 */
#include <gtest/gtest.h>

#include <string>

#include "repository/exchange_answers.h"
#include "repository/upload_body.h"

namespace zelt {
namespace {

Bytes mapImage() {
  Bytes image(45928, 0x00);
  image[0] = 0xC8;  // first and last bytes are recognisable
  image[45927] = 0x5A;
  return image;
}

// Complete info with an empty password, which builds the 34-character header
// "$#Ivan$#VAZ$#test$#1.6$#ZTFD006$#$".
UploadFileInfo ivan() {
  UploadFileInfo info;
  info.author = "Ivan";
  info.vehicle = "VAZ";
  info.note = "test";
  info.engineVolume = "1.6";
  info.mapMagic = "ZTFD006";
  info.password = "";
  return info;
}

// Takes the first length bytes as text; length must not exceed body.size().
std::string textOf(const Bytes& body, std::size_t length) {
  return std::string(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
}

TEST(UploadBody, IsTheHeaderLengthTheHeaderAndTheMapImage) {
  const UploadBody body = buildUploadBody(ivan(), mapImage());
  ASSERT_TRUE(body.ok);
  const std::string header = "34$#Ivan$#VAZ$#test$#1.6$#ZTFD006$#$";
  ASSERT_EQ(body.body.size(), header.size() + 45928);
  EXPECT_EQ(textOf(body.body, header.size()), header);
  EXPECT_EQ(body.body[header.size()], 0xC8);
  EXPECT_EQ(body.body.back(), 0x5A);
}

// Tabs, CR, LF and spaces are trimmed, and the magic is cut to "ZTFD006". The trimmed password
// "3132" adds 4 characters to the 34-character header, giving the prefix "38".
TEST(UploadBody, TrimsTheTextsAndSendsOnlySevenCharactersOfTheMagic) {
  UploadFileInfo info = ivan();
  info.author = "  Ivan\t";
  info.note = "\r\ntest ";
  info.mapMagic = "ZTFD0063132";  // magic and coded password read as one string
  info.password = " 3132 ";
  const UploadBody body = buildUploadBody(info, mapImage());
  ASSERT_TRUE(body.ok);
  const std::string header = "38$#Ivan$#VAZ$#test$#1.6$#ZTFD006$#3132$";
  EXPECT_EQ(textOf(body.body, header.size()), header);
}

TEST(UploadBody, CodePageTextCountsOneCharacterPerByte) {
  UploadFileInfo info = ivan();
  info.author = "\xC8\xE2\xE0\xED";  // "Иван" in code page 1251
  const UploadBody body = buildUploadBody(info, mapImage());
  ASSERT_TRUE(body.ok);
  // The 4 bytes count as 4 characters, so the length stays 34, the same as for "Ivan".
  EXPECT_EQ(textOf(body.body, 8), "34$#\xC8\xE2\xE0\xED");
}

TEST(UploadBody, IncompleteFileInfoIsRefusedBeforeAnythingIsBuilt) {
  struct Case {
    const char* what;
    std::string UploadFileInfo::*field;
    const char* value;
    const char* named;
  };
  // Each case blanks one required field through a member pointer. The error must name that field
  // and the body must stay empty. blankUploadFields lists volume before note, unlike the header,
  // and an empty password still counts as complete.
  const Case cases[] = {{"author of spaces", &UploadFileInfo::author, "   ", "Автор"},
                        {"no vehicle", &UploadFileInfo::vehicle, "", "Транспортное средство"},
                        {"note of a tab", &UploadFileInfo::note, "\t", "Примечание"},
                        {"no volume", &UploadFileInfo::engineVolume, "", "Объем двигателя"}};
  for (const auto& c : cases) {
    UploadFileInfo info = ivan();
    info.*(c.field) = c.value;
    const UploadBody body = buildUploadBody(info, mapImage());
    EXPECT_FALSE(body.ok) << c.what;
    EXPECT_EQ(body.error, std::string("Заполните дополнительные данные по файлу. Не заполнено (окно «Дополнительные "
                                      "настройки карт УОЗ»): ") +
                              c.named + ".")
        << c.what;
    EXPECT_TRUE(body.body.empty()) << c.what;
  }
  UploadFileInfo blank;
  EXPECT_EQ(blankUploadFields(blank),
            (std::vector<std::string>{"Автор", "Транспортное средство", "Объем двигателя", "Примечание"}));
  UploadFileInfo noPassword = ivan();
  EXPECT_TRUE(uploadInfoComplete(noPassword));
}

TEST(UploadBody, AMapImageOfTheWrongSizeIsRefused) {
  const Bytes shortImage(45927, 0x00);
  EXPECT_FALSE(buildUploadBody(ivan(), shortImage).ok);
}

TEST(UploadAnswer, IsComparedTrimmedAndWithoutLetterCase) {
  struct Case {
    const char* answer;
    UploadVerdict verdict;
    const char* message;
  };
  // Replies are trimmed and compared without letter case. "file_exist" may have more text after
  // it, but "Good" must stand alone ("Goods" fails). An empty or blank reply means no access, and
  // any other text means failure.
  const Case cases[] = {
      {"Good", UploadVerdict::Stored, "Данные удачно переданы в хранилище"},
      {"  good \r\n", UploadVerdict::Stored, "Данные удачно переданы в хранилище"},
      {"file_exist: 12", UploadVerdict::AlreadyExists,
       "Файл с такими характеристиками уже существует в хранилище."},
      {"File_exist", UploadVerdict::AlreadyExists,
       "Файл с такими характеристиками уже существует в хранилище."},
      {"Goods", UploadVerdict::Failed, "Данные не переданы в хранилище из за ошибки."},
      {"Error 500", UploadVerdict::Failed, "Данные не переданы в хранилище из за ошибки."},
      {"", UploadVerdict::NoAccess, "Нет доступа к хранилищу, либо версия менеджера не поддерживается."},
      {" \n", UploadVerdict::NoAccess, "Нет доступа к хранилищу, либо версия менеджера не поддерживается."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyUploadAnswer(c.answer), c.verdict) << '"' << c.answer << '"';
    EXPECT_EQ(uploadVerdictText(classifyUploadAnswer(c.answer)), c.message) << '"' << c.answer << '"';
  }
}

TEST(DeleteAnswer, SucceedsOnlyOnGoodF) {
  struct Case {
    const char* answer;
    bool deleted;
  };
  // "GoodF" must match whole after trimming, so "Good" and "GoodFF" both fail.
  const Case cases[] = {{"GoodF", true}, {" goodf\n", true}, {"Good", false}, {"GoodFF", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(deleteAnswerSucceeded(c.answer), c.deleted) << '"' << c.answer << '"';
  }
}

}  // namespace
}  // namespace zelt
