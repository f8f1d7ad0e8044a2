#include "rate_limit.h"

#include <gtest/gtest.h>

namespace zelt::repo {
namespace {

using std::chrono::seconds;

TEST(WindowLimiter, AllowsTheLimitInEachWindowAndSaysHowLongToWait) {
  WindowLimiter limiter(3, seconds(60));
  const WindowLimiter::Clock::time_point t0{};
  EXPECT_EQ(limiter.hit("a", t0), seconds(0));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(10)), seconds(0));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(20)), seconds(0));
  // The fourth within the minute that began with the first: the rest of that minute.
  EXPECT_EQ(limiter.hit("a", t0 + seconds(21)), seconds(39));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(59) + std::chrono::milliseconds(500)), seconds(1));
  EXPECT_EQ(limiter.hit("b", t0 + seconds(30)), seconds(0));
  // A new window.
  EXPECT_EQ(limiter.hit("a", t0 + seconds(60)), seconds(0));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(61)), seconds(0));
}

TEST(WindowLimiter, ZeroMeansNoLimit) {
  WindowLimiter limiter(0, seconds(60));
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(limiter.hit("a", {}), seconds(0));
  }
  EXPECT_EQ(limiter.keys(), 0u);
}

TEST(WindowLimiter, KeepsItsTableBoundedAndRefusesNewKeysWhileFull) {
  WindowLimiter limiter(5, seconds(60), 3);
  const WindowLimiter::Clock::time_point t0{};
  EXPECT_EQ(limiter.hit("a", t0), seconds(0));
  EXPECT_EQ(limiter.hit("b", t0), seconds(0));
  EXPECT_EQ(limiter.hit("c", t0 + seconds(30)), seconds(0));
  EXPECT_EQ(limiter.hit("d", t0 + seconds(40)), seconds(60));
  EXPECT_EQ(limiter.keys(), 3u);
  // Known keys still count.
  EXPECT_EQ(limiter.hit("a", t0 + seconds(40)), seconds(0));
  // Once "a" and "b" have expired they make room.
  EXPECT_EQ(limiter.hit("d", t0 + seconds(61)), seconds(0));
  EXPECT_EQ(limiter.keys(), 2u);
}

}  // namespace
}  // namespace zelt::repo
