/*
 * Checks parseQuery, which splits the query part of a request target into name and value pairs. It
 * keeps their order and any repeats, decodes percent escapes, and refuses the whole target when an
 * escape is broken.
 */
#include <gtest/gtest.h>

#include "query.h"

namespace zelt::repo {
namespace {

TEST(Query, GivesThePairsInOrderPercentDecoded) {
  const std::optional<QueryParams> q = parseQuery("/Repozit.php?mode=4&version=3&ID=12&COD=%33%32%33%31&x");
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, (QueryParams{{"mode", "4"}, {"version", "3"}, {"ID", "12"}, {"COD", "3231"}, {"x", ""}}));
}

TEST(Query, KeepsEverythingAfterTheFirstEqualsSignAsTheValue) {
  EXPECT_EQ(parseQuery("/a?number=1=1&number=1%20OR%201"),
            (QueryParams{{"number", "1=1"}, {"number", "1 OR 1"}}));
}

TEST(Query, KeepsRepeatedPairsAndSkipsEmptyPieces) {
  EXPECT_EQ(parseQuery("/a?version=3&&version=3&"), (QueryParams{{"version", "3"}, {"version", "3"}}));
  EXPECT_EQ(parseQuery("/Repozit.php"), QueryParams{});
  EXPECT_EQ(parseQuery("/Repozit.php?"), QueryParams{});
}

TEST(Query, RefusesBrokenPercentEscapes) {
  for (const char* target : {"/a?x=%", "/a?x=%4", "/a?x=%4g", "/a?%zz=1", "/a?x=1%"}) {
    EXPECT_FALSE(parseQuery(target)) << target;
  }
  // An escape may give any byte, NUL included, and its hex digits may be in either case.
  EXPECT_EQ(parseQuery("/a?x=%00%ff%FF"), (QueryParams{{"x", std::string("\0\xFF\xFF", 3)}}));
}

}  // namespace
}  // namespace zelt::repo
