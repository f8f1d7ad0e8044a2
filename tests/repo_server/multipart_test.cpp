/*
 * Checks parseMultipartFormData, which takes a Content-Type value and a request body and returns
 * the named parts in order, or nothing when the type, boundary or body is malformed. A table of
 * cases covers bodies as two client libraries write them, along with a run of refusals. A binary
 * body and the limit on the number of parts are checked on their own.
 */
#include "multipart.h"

#include <gtest/gtest.h>

namespace zelt::repo {

// Compares name and content only, so a part's file name and content type do not affect the
// expected results. EXPECT_EQ on vectors of parts finds it because it lies in the parts'
// namespace.
static bool operator==(const UploadPart& a, const UploadPart& b) {
  return a.name == b.name && a.content == b.content;
}

namespace {

struct MultipartCase {
  const char* what;
  std::string contentType;
  std::string body;
  bool ok;
  std::vector<UploadPart> parts;
};

TEST(Multipart, SplitsFormDataAsClientsSendIt) {
  const std::string httplibBody =
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Data_a.tmp\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n34$#Ivan\r\nline\r\n--XyZ--\r\n";
  // As QHttpMultiPart writes it: its own boundary, the name before the file name.
  using namespace std::string_literals;
  // The s suffix keeps the NUL byte and everything after it in the body; a plain literal would end
  // the string at the NUL.
  const std::string qtBody =
      "--boundary_.oOo._AbC\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Data_a.tmp\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n\x00\x01\xFF--\r\n--boundary_.oOo._AbC--\r\n"s;
  const std::string qt(qtBody.data(), qtBody.size());
  // Each case gives the header, the body, whether parsing succeeds and, if so, the parts expected.
  // Accepted: a quoted boundary, a type in other letter case, a preamble, lowercase header names,
  // an unquoted name and an empty part. Refused: a boundary over 70 characters, no closing
  // delimiter, a part without a name or without headers, a header line without a colon, two names,
  // an open quote and an empty body.
  const MultipartCase cases[] = {
      {"cpp-httplib", "multipart/form-data; boundary=XyZ", httplibBody, true, {{"file", "34$#Ivan\r\nline"}}},
      {"quoted boundary, other case",
       "Multipart/Form-Data; boundary=\"XyZ\"",
       httplibBody,
       true,
       {{"file", "34$#Ivan\r\nline"}}},
      {"Qt",
       "multipart/form-data; boundary=\"boundary_.oOo._AbC\"",
       std::string("--boundary_.oOo._AbC\r\nContent-Disposition: form-data; name=\"file\"; "
                   "filename=\"Data_a.tmp\"\r\n\r\nab\r\n--boundary_.oOo._AbC--\r\n"),
       true,
       {{"file", "ab"}}},
      {"two parts, a preamble and an empty one",
       "multipart/form-data; boundary=q",
       "pre\r\n--q\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--q\r\n"
       "content-disposition: form-data; name=b\r\n\r\n\r\n--q--",
       true,
       {{"a", "1"}, {"b", ""}}},
      {"not multipart", "application/x-www-form-urlencoded", "a=1", false, {}},
      {"no boundary", "multipart/form-data", httplibBody, false, {}},
      {"boundary too long", "multipart/form-data; boundary=" + std::string(71, 'a'), httplibBody, false, {}},
      {"no closing delimiter",
       "multipart/form-data; boundary=XyZ",
       "--XyZ\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nabc",
       false,
       {}},
      {"part without a name",
       "multipart/form-data; boundary=XyZ",
       "--XyZ\r\nContent-Disposition: form-data\r\n\r\nabc\r\n--XyZ--",
       false,
       {}},
      {"part without headers", "multipart/form-data; boundary=XyZ", "--XyZ\r\n\r\nabc\r\n--XyZ--", false, {}},
      {"header line without colon",
       "multipart/form-data; boundary=XyZ",
       "--XyZ\r\nContent-Disposition form-data; name=\"f\"\r\n\r\nabc\r\n--XyZ--",
       false,
       {}},
      {"two names",
       "multipart/form-data; boundary=XyZ",
       "--XyZ\r\nContent-Disposition: form-data; name=\"a\"; name=\"b\"\r\n\r\nabc\r\n--XyZ--",
       false,
       {}},
      {"unclosed quote",
       "multipart/form-data; boundary=XyZ",
       "--XyZ\r\nContent-Disposition: form-data; name=\"a\r\n\r\nabc\r\n--XyZ--",
       false,
       {}},
      {"empty body", "multipart/form-data; boundary=XyZ", "", false, {}},
  };
  for (const MultipartCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::vector<UploadPart>> parts = parseMultipartFormData(c.contentType, c.body);
    ASSERT_EQ(parts.has_value(), c.ok);
    if (parts) {
      EXPECT_EQ(*parts, c.parts);
    }
  }
  const std::optional<std::vector<UploadPart>> binary =
      parseMultipartFormData("multipart/form-data; boundary=boundary_.oOo._AbC", qt);
  ASSERT_TRUE(binary);
  ASSERT_EQ(binary->size(), 1u);
  // The content holds a NUL, a 0xFF byte and two trailing dashes. The dashes stay in the content
  // because a delimiter needs CRLF, two dashes and the whole boundary.
  EXPECT_EQ(binary->front().content, std::string("\x00\x01\xFF--", 5));
}

TEST(Multipart, TakesAtMostSixteenParts) {
  std::string body;
  for (int i = 0; i < 17; ++i) {
    body += "--q\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nx\r\n";
  }
  body += "--q--\r\n";
  EXPECT_FALSE(parseMultipartFormData("multipart/form-data; boundary=q", body));
  // rfind finds the start of the seventeenth part. Cutting there and closing the body leaves
  // sixteen parts, which must be accepted.
  const std::size_t last = body.rfind("--q\r\n");
  EXPECT_TRUE(parseMultipartFormData("multipart/form-data; boundary=q", body.substr(0, last) + "--q--\r\n"));
}

}  // namespace
}  // namespace zelt::repo
