#include "rate_limit.h"

#include <gtest/gtest.h>

namespace zelt::repo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(WindowLimiter, AllowsTheLimitInEachWindowAndSaysHowLongToWait) {
  WindowLimiter limiter(3, seconds(60));
  const WindowLimiter::Clock::time_point t0{};
  EXPECT_EQ(limiter.hit("a", t0), seconds(0));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(10)), seconds(0));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(20)), seconds(0));
  // The fourth within the minute that began with the first: the rest of that minute.
  EXPECT_EQ(limiter.hit("a", t0 + seconds(21)), seconds(39));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(59) + milliseconds(500)), seconds(1));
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

TEST(WindowLimiter, AFullTableNeverRefusesANewcomerAndDropsTheOldestWindowFirst) {
  WindowLimiter limiter(2, seconds(60), 3);
  const WindowLimiter::Clock::time_point t0{};
  // "a" is used up; "b" and "c" come later.
  EXPECT_EQ(limiter.hit("a", t0), seconds(0));
  EXPECT_EQ(limiter.hit("a", t0 + seconds(1)), seconds(0));
  EXPECT_EQ(limiter.hit("b", t0 + seconds(10)), seconds(0));
  EXPECT_EQ(limiter.hit("c", t0 + seconds(20)), seconds(0));
  // A flood of new keys: each one gets in, the table stays at three.
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(limiter.hit("new" + std::to_string(i), t0 + seconds(30)), seconds(0));
    EXPECT_LE(limiter.keys(), 3u);
  }
  // The owner of a key that is still in the table keeps its count.
  WindowLimiter kept(2, seconds(60), 3);
  EXPECT_EQ(kept.hit("owner", t0), seconds(0));
  EXPECT_EQ(kept.hit("owner", t0), seconds(0));
  EXPECT_EQ(kept.hit("x", t0 + seconds(1)), seconds(0));
  EXPECT_EQ(kept.hit("y", t0 + seconds(2)), seconds(0));
  EXPECT_EQ(kept.hit("owner", t0 + seconds(3)), seconds(57));
  // A window that starts anew moves to the young end: "x" goes before it.
  EXPECT_EQ(kept.hit("owner", t0 + seconds(60)), seconds(0));
  EXPECT_EQ(kept.hit("owner", t0 + seconds(60)), seconds(0));
  EXPECT_EQ(kept.hit("z", t0 + seconds(61)), seconds(0));
  EXPECT_EQ(kept.hit("owner", t0 + seconds(61)), seconds(59));
}

TEST(WindowLimiter, ManyKeysOfOneWiderPrefixAreCountedTogether) {
  // Two /64s of a /48 are counted each on their own; the third and every later one share the
  // allowance of the /48.
  WindowLimiter limiter(1, seconds(3600), 100000, 2);
  const WindowLimiter::Clock::time_point t0{};
  EXPECT_EQ(limiter.hit("2001:db8:1:1::/64", t0, "2001:db8:1::/48"), seconds(0));
  EXPECT_EQ(limiter.hit("2001:db8:1:2::/64", t0, "2001:db8:1::/48"), seconds(0));
  EXPECT_EQ(limiter.hit("2001:db8:1:3::/64", t0, "2001:db8:1::/48"), seconds(0));
  for (int i = 4; i < 70000; ++i) {
    ASSERT_EQ(limiter.hit("2001:db8:1:" + std::to_string(i) + "::/64", t0, "2001:db8:1::/48"), seconds(3600));
  }
  EXPECT_LE(limiter.keys(), 3u);
  // Another /48 is not held up, and once the hour is over the counts start again.
  EXPECT_EQ(limiter.hit("2001:db8:2:1::/64", t0, "2001:db8:2::/48"), seconds(0));
  EXPECT_EQ(limiter.hit("2001:db8:1:9::/64", t0 + seconds(3600), "2001:db8:1::/48"), seconds(0));
}

TEST(SlotPolicy, AFullServiceLetsANewAddressInInPlaceOfTheAddressHoldingTheMost) {
  SlotPolicy slots(6, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(slots.admit("crowd", true).verdict, SlotPolicy::Verdict::Admit);
  }
  EXPECT_EQ(slots.admit("crowd", true).verdict, SlotPolicy::Verdict::RefuseAddress);
  EXPECT_EQ(slots.admit("other", true).verdict, SlotPolicy::Verdict::Admit);
  EXPECT_EQ(slots.admit("other", true).verdict, SlotPolicy::Verdict::Admit);
  EXPECT_EQ(slots.total(), 6);
  // Full: a newcomer takes a slot of the address holding four.
  const SlotPolicy::Decision d = slots.admit("new", true);
  EXPECT_EQ(d.verdict, SlotPolicy::Verdict::AdmitInPlaceOf);
  EXPECT_EQ(d.victim, "crowd");
  EXPECT_EQ(slots.of("crowd"), 3);
  EXPECT_EQ(slots.of("new"), 1);
  EXPECT_EQ(slots.total(), 6);
  // Slots move only towards a fairer share: "crowd" (3) against "new" (1) still gives one up,
  // then everyone holds two and a third from anyone is refused.
  EXPECT_EQ(slots.admit("new", true).victim, "crowd");
  EXPECT_EQ(slots.admit("new", true).verdict, SlotPolicy::Verdict::RefuseFull);
  EXPECT_EQ(slots.admit("crowd", true).verdict, SlotPolicy::Verdict::RefuseFull);
  // A trusted proxy holds no address's share and is never given up.
  EXPECT_EQ(slots.admit("proxy", false).verdict, SlotPolicy::Verdict::AdmitInPlaceOf);
  EXPECT_EQ(slots.total(), 6);
  EXPECT_EQ(slots.of("proxy"), 0);
  slots.release("proxy", false);
  EXPECT_EQ(slots.total(), 5);
  EXPECT_EQ(slots.admit("late", true).verdict, SlotPolicy::Verdict::Admit);
}

TEST(WorkGate, OnePieceOfWorkPerKeyAndABoundInAll) {
  WorkGate gate(2, 1);
  EXPECT_EQ(gate.enter("a"), WorkGate::Verdict::Enter);
  EXPECT_EQ(gate.enter("a"), WorkGate::Verdict::RefuseKey);
  EXPECT_EQ(gate.enter("b"), WorkGate::Verdict::Enter);
  EXPECT_EQ(gate.enter("c"), WorkGate::Verdict::RefuseFull);
  gate.leave("a");
  EXPECT_EQ(gate.enter("c"), WorkGate::Verdict::Enter);
  EXPECT_EQ(gate.total(), 2);
}

TEST(RefusalLog, LogsOneLinePerKeyAndIntervalWithTheCountOfThoseLeftOut) {
  RefusalLog log(seconds(10), 3);
  const RefusalLog::Clock::time_point t0{};
  EXPECT_EQ(log.admit("a 429", t0), std::string());
  // 7 700 refusals in the next second: none logged.
  for (int i = 0; i < 7700; ++i) {
    ASSERT_FALSE(log.admit("a 429", t0 + milliseconds(i / 10)));
  }
  EXPECT_EQ(log.admit("a 429", t0 + seconds(10)), std::string(" (7700 more refusals not logged)"));
  // At most three lines a second in all, whatever the number of keys.
  int logged = 0;
  for (int i = 0; i < 100; ++i) {
    logged += log.admit("k" + std::to_string(i), t0 + seconds(20)) ? 1 : 0;
  }
  EXPECT_EQ(logged, 3);
  EXPECT_EQ(log.admit("late", t0 + seconds(21)), std::string(" (97 more refusals not logged)"));
}

}  // namespace
}  // namespace zelt::repo
