/*
 * Tests parseUploadBody, which splits an upload body into a decimal header length, a header of six
 * "$#"-led fields closed by "$", and a map image that must be exactly 45928 bytes. The success
 * cases check that fields come back trimmed, with bytes above 0x7F kept as they are, and that the
 * image is copied whole. The refusal table ties each bad shape to one error constant and requires
 * an empty image on every failure. The last test checks that fieldTextAllowed refuses only the
 * marker sequences and control characters, not the single signs they are made of.
 */
#include <gtest/gtest.h>

#include <string>

#include "repo_texts.h"
#include "upload_request.h"

namespace zelt::repo {
namespace {

// Mostly zeros, with three set bytes at the start, at offset 205 and at the very end, so a parse
// that shifts, trims or pads the image fails a check.
std::string image() {
  std::string bytes(45928, '\0');
  bytes[0] = '\xC8';
  bytes[205] = '3';
  bytes[45927] = '\x5A';
  return bytes;
}

// Prefixes the header with its own length in decimal; the two length digits are not counted. For
// example, "$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#$" has 34 characters, so the body starts "34$#IVAN".
std::string body(const std::string& header) {
  return std::to_string(header.size()) + header + image();
}

TEST(UploadBodyParsing, ReadsTheSixFieldsAndTheMapImage) {
  // 43 is the 34 characters of the plain header plus " note" (5) and "3231" (4).
  const UploadParse p = parseUploadBody("43$#IVAN$#VAZ$#test note$#1.6$#ZTFD006$#3231$" + image());
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.request.author, "IVAN");
  EXPECT_EQ(p.request.vehicle, "VAZ");
  EXPECT_EQ(p.request.note, "test note");
  EXPECT_EQ(p.request.engineVolume, "1.6");
  EXPECT_EQ(p.request.magic, "ZTFD006");
  EXPECT_EQ(p.request.passwordCode, "3231");
  ASSERT_EQ(p.request.image.size(), 45928u);
  EXPECT_EQ(p.request.image.front(), 0xC8);
  EXPECT_EQ(p.request.image[205], '3');
  EXPECT_EQ(p.request.image.back(), 0x5A);
}

TEST(UploadBodyParsing, KeepsCodePageTextAndTrimsBlanksAroundFields) {
  // The author and the volume have blanks around them that must be trimmed. The empty sixth field
  // must still parse, giving an empty passwordCode.
  const UploadParse p =
      parseUploadBody(body("$# \xC8\xE2\xE0\xED $#VAZ$#\xEF\xF0\xE8\xEC\xE5\xF0$#1.6 $#ZT$#$"));
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.request.author, "\xC8\xE2\xE0\xED");
  EXPECT_EQ(p.request.note, "\xEF\xF0\xE8\xEC\xE5\xF0");
  EXPECT_EQ(p.request.engineVolume, "1.6");
  EXPECT_EQ(p.request.passwordCode, "");
}

TEST(UploadBodyParsing, AcceptsTheLongestFieldsTheListShows) {
  // Each field is at its largest accepted size: author 32, vehicle 17, note 147, volume 6, magic 7
  // and code 16. The refusal table takes author, note, volume, magic and code one or more
  // characters past these limits.
  const std::string header = "$#" + std::string(32, 'A') + "$#" + std::string(17, 'B') + "$#" +
                             std::string(147, 'C') + "$#" + std::string(6, 'D') + "$#ZTFD006$#" +
                             std::string(16, 'F') + "$";
  EXPECT_TRUE(parseUploadBody(body(header)).ok);
}

// what labels the failure output; error is compared with p.error as a string_view.
struct Refusal {
  const char* what;
  std::string body;
  std::string_view error;
};

TEST(UploadBodyParsing, RefusesEveryOtherShape) {
  // This 34-character header is valid. Each case below breaks exactly one thing about it, or about
  // its length prefix or its image.
  const std::string ok = "$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#$";
  // Five digits are refused even though "00034" is 34, and so are "1025" and a leading "+". A
  // length that does not match the header, or an image one byte off, gives kErrorBodySize instead.
  // The NUL case passes an explicit length of 35 so the embedded '\0' stays inside the string.
  const Refusal cases[] = {
      {"empty body", "", kErrorBodyLength},
      {"no length", ok + image(), kErrorBodyLength},
      {"five digits of length", "00034" + ok + image(), kErrorBodyLength},
      {"length beyond the limit", "1025" + ok + image(), kErrorBodyLength},
      {"signed length", "+34" + ok + image(), kErrorBodyLength},
      {"length one short", "33" + ok + image(), kErrorBodySize},
      {"length one long", "35" + ok + image(), kErrorBodySize},
      {"image one byte short", "34" + ok + image().substr(1), kErrorBodySize},
      {"image one byte long", "34" + ok + image() + "x", kErrorBodySize},
      {"header not starting with $#", body("#IVAN$#VAZ$#test$#1.6$#ZTFD006$#$$"), kErrorHeaderShape},
      {"header not ending with $", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#3"), kErrorHeaderShape},
      {"five fields", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD006$"), kErrorHeaderShape},
      {"seven fields", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#$#$"), kErrorHeaderShape},
      {"author of spaces", body("$#   $#VAZ$#test$#1.6$#ZTFD006$#$"), kErrorFieldMissing},
      {"empty author", body("$#$#VAZ$#test$#1.6$#ZTFD006$#$"), kErrorFieldMissing},
      {"empty vehicle", body("$#IVAN$#$#test$#1.6$#ZTFD006$#$"), kErrorFieldMissing},
      {"empty note", body("$#IVAN$#VAZ$# $#1.6$#ZTFD006$#$"), kErrorFieldMissing},
      {"empty volume", body("$#IVAN$#VAZ$#test$#$#ZTFD006$#$"), kErrorFieldMissing},
      {"author too long", body("$#" + std::string(33, 'A') + "$#VAZ$#test$#1.6$#ZTFD006$#$"),
       kErrorFieldTooLong},
      {"note too long", body("$#IVAN$#VAZ$#" + std::string(148, 'n') + "$#1.6$#ZTFD006$#$"),
       kErrorFieldTooLong},
      {"volume too long", body("$#IVAN$#VAZ$#test$#1.60000$#ZTFD006$#$"), kErrorFieldTooLong},
      {"magic too long", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD0063231$#$"), kErrorFieldTooLong},
      {"code too long", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#" + std::string(18, '3') + "$"),
       kErrorFieldTooLong},
      {"dollar in a field", body("$#IV$AN$#VAZ$#test$#1.6$#ZTFD006$#$"), kErrorFieldCharacters},
      {"hash in a field", body("$#IVAN$#VAZ$#no #1$#1.6$#ZTFD006$#$"), kErrorFieldCharacters},
      {"entry marker", body("$#IVAN$#VAZ$#<div>$#1.6$#ZTFD006$#$"), kErrorFieldCharacters},
      {"map marker", body("$#IVAN$#VAZ$#%%%$#1.6$#ZTFD006$#$"), kErrorFieldCharacters},
      {"version marker", body("$#IVAN$#VAZ$#a*&b$#1.6$#ZTFD006$#$"), kErrorFieldCharacters},
      {"line break in a field", body("$#IVAN$#VAZ$#a\nb$#1.6$#ZTFD006$#$"), kErrorFieldCharacters},
      {"NUL in a field", body(std::string("$#IV\0AN$#VAZ$#test$#1.6$#ZTFD006$#$", 35)),
       kErrorFieldCharacters},
      {"odd code", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#323$"), kErrorPasswordCode},
      {"lower-case code", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#3a3b$"), kErrorPasswordCode},
      {"code not hexadecimal", body("$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#abcd$"), kErrorPasswordCode},
  };
  // Every refusal must also leave request.image empty, so a failed parse never hands back part of
  // an image.
  for (const Refusal& c : cases) {
    const UploadParse p = parseUploadBody(c.body);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_EQ(p.error, c.error) << c.what;
    EXPECT_TRUE(p.request.image.empty()) << c.what;
  }
}

TEST(UploadBodyParsing, PlainSignsThatAreNoMarkersAreAllowed) {
  // Single "%", "&", "*" and "<" pass. The runs "%%%", "&*", "&&&" and "</div" are refused, and so
  // are tab and DEL.
  EXPECT_TRUE(fieldTextAllowed("+5% at 3000, A&B, 2*3 <ok>"));
  EXPECT_FALSE(fieldTextAllowed("50%%% more"));
  EXPECT_FALSE(fieldTextAllowed("a&*b"));
  EXPECT_FALSE(fieldTextAllowed("x</div>"));
  EXPECT_FALSE(fieldTextAllowed("R&&&D"));
  EXPECT_FALSE(fieldTextAllowed("tab\there"));
  EXPECT_FALSE(fieldTextAllowed("del\x7F"));
}

}  // namespace
}  // namespace zelt::repo
