/*
 * Checks hashPasswordCode and passwordCodeMatches. The stored text has the form
 * pbkdf2-sha256$count$salt$hash, with the salt and hash in hex. Matching recomputes
 * PBKDF2-HMAC-SHA256 with the stored salt and count. hashPasswordCode returns nothing for a count
 * outside its range, and any stored text that departs from the format never matches.
 */
#include <gtest/gtest.h>

#include "password_hash.h"

namespace zelt::repo {
namespace {

TEST(PasswordHash, TheRightCodeMatchesAndOthersDoNot) {
  const std::optional<std::string> stored = hashPasswordCode("3231", 1000);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->starts_with("pbkdf2-sha256$1000$"));
  // The stored text must not carry the code itself.
  EXPECT_EQ(stored->find("3231"), std::string::npos);
  EXPECT_TRUE(passwordCodeMatches("3231", *stored));
  // A changed digit, an empty code and a code with one character added must all fail.
  EXPECT_FALSE(passwordCodeMatches("3131", *stored));
  EXPECT_FALSE(passwordCodeMatches("", *stored));
  EXPECT_FALSE(passwordCodeMatches("32310", *stored));
}

TEST(PasswordHash, EveryHashHasItsOwnSalt) {
  const std::optional<std::string> a = hashPasswordCode("3231", 1000);
  const std::optional<std::string> b = hashPasswordCode("3231", 1000);
  ASSERT_TRUE(a && b);
  // Two hashes of the same code and count differ, so each call draws a new salt.
  EXPECT_NE(*a, *b);
}

TEST(PasswordHash, ReadsHashesOfTheStandardAlgorithm) {
  // PBKDF2-HMAC-SHA256 of "3231" and of "", 1000 iterations, computed by another implementation.
  EXPECT_TRUE(passwordCodeMatches("3231",
                                  "pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$"
                                  "f6c35ea0fd9bcd2f071e57bfa4c7d4838747c5fbb330a24572c3e0a83e150004"));
  EXPECT_TRUE(passwordCodeMatches("",
                                  "pbkdf2-sha256$1000$ffeeddccbbaa99887766554433221100$"
                                  "ef0c777cdd907343ca9f5c8a9474ec97103670b1c9938cf36e0204332b07ab45"));
}

TEST(PasswordHash, StoredTextsOfAnyOtherShapeNeverMatch) {
  const std::string hash = "f6c35ea0fd9bcd2f071e57bfa4c7d4838747c5fbb330a24572c3e0a83e150004";
  const std::string salt = "000102030405060708090a0b0c0d0e0f";
  // Each text breaks the format in one way: another algorithm, a missing or extra field, a count
  // below 1000 or too large to read, a count with a trailing letter, an empty count or salt, a
  // shortened hash, or a non-hex digit in the hash or salt.
  const std::string cases[] = {
      "",
      "3231",
      "pbkdf2-sha1$1000$" + salt + "$" + hash,
      "pbkdf2-sha256$1000$" + salt,
      "pbkdf2-sha256$1000$" + salt + "$" + hash + "$",
      "pbkdf2-sha256$999$" + salt + "$" + hash,
      "pbkdf2-sha256$99999999999$" + salt + "$" + hash,
      "pbkdf2-sha256$1000x$" + salt + "$" + hash,
      "pbkdf2-sha256$$" + salt + "$" + hash,
      "pbkdf2-sha256$1000$$" + hash,
      "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(2),
      "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(0, 62) + "zz",
      "pbkdf2-sha256$1000$0g" + salt.substr(2) + "$" + hash,
  };
  for (const std::string& stored : cases) {
    EXPECT_FALSE(passwordCodeMatches("3231", stored)) << stored;
  }
}

// 999 lies just below the count of 1000 that the other tests accept.
TEST(PasswordHash, RefusesIterationCountsOutOfRange) {
  EXPECT_FALSE(hashPasswordCode("3231", 999));
  EXPECT_FALSE(hashPasswordCode("3231", 10000001));
}

}  // namespace
}  // namespace zelt::repo
