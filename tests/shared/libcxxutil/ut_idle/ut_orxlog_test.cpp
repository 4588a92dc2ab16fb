#include "shared/libcxxutil/ut_orxlog.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/gen_switch/gen_switch.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "shared/libcxxutil/ut_timestamp.h"
#include "shared/orxlog/orxlog.h"
#include "tests/shared/libcxxutil/ut_idle/fake_clock.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

using Texts = std::vector<std::string>;

int calls_until_refused(LogSpamLimiter& limiter) {
  int calls = 1;
  while (limiter.check() && calls < 1000) ++calls;
  return calls;
}

void report_statistics(FakeClock& clock) {
  clock.advance(1000);
  IdleNotifier::getGlobalNotifier()->notifyTimers(true);
}

TEST_IN_CHILD(LogSpamLimiter, EachStopsDuringABurstAndComesBackAfterAPause) {
  FakeClock clock;
  FakeHostLog log;
  LogSpamLimiter x("x", "x calls", 25, 100), y("y", "y calls", 25, 100);
  EXPECT_EQ(calls_until_refused(x), 200);
  EXPECT_EQ(calls_until_refused(y), 200);

  clock.advance(25);
  EXPECT_FALSE(y.check());
  clock.advance(1);
  EXPECT_TRUE(x.check());
  EXPECT_FALSE(y.check()) << "each refused call starts the pause anew";
  clock.advance(26);
  EXPECT_TRUE(y.check());
  EXPECT_EQ(log.texts("LogSpam"),
            (Texts{"1: x, logging disabled", "2: y, logging disabled", "1: x, logging enabled, 1 calls blocked",
                   "2: y, logging enabled, 3 calls blocked"}));
}

TEST(LogSpamLimiter, SlowCallsAreNeverRefused) {
  FakeClock clock;
  LogSpamLimiter limiter("x", "x calls", 25, 100);
  for (int i = 0; i < 500; ++i, clock.advance(1)) ASSERT_TRUE(limiter.check());
}

TEST_IN_CHILD(LogStatistics, ReportLivingLimitersAndEndALongBurst) {
  FakeClock clock;
  FakeHostLog log;
  LogSpamLimiter limiter("x", "x calls", 25, 100);
  std::make_unique<LogSpamLimiter>("gone", "gone calls", 25, 100).reset();
  for (int i = 0; i < 320; ++i) limiter.check();
  clock.advance(30);
  EXPECT_FALSE(limiter.check());

  report_statistics(clock);
  EXPECT_TRUE(limiter.check());
  report_statistics(clock);
  EXPECT_EQ(log.texts("x calls"), (Texts{"121", "1"}));
  EXPECT_EQ(log.texts("gone calls"), Texts{});
}

TEST_IN_CHILD(LogStatistics, NeedTheirSwitch) {
  IdleNotifier& notifier = *IdleNotifier::getGlobalNotifier();
  EXPECT_EQ(notifier.countListeners(), 1) << "the timer that was added at load";
  GSwitch_Set(GSwitch_Find("ReportORXLogStats"), false);
  const ORXLogStatsTimerListener silent;
  EXPECT_EQ(notifier.countListeners(), 1);
}

TEST_IN_CHILD(LogStatistics, EachStepOfAPassHasAScopeUntilItIsCalledTooOften) {
  FakeClock clock;
  FakeHostLog log;
  IdleNotifier notifier(false);
  notifier.notifyIdle(false);
  notifier.notifyTimers(false);
  notifier.notifySocketActivity(0, false, false);
  const Texts steps = {"void IdleNotifier::notifyIdle(bool)", "void IdleNotifier::notifyTimers(bool)",
                       "void IdleNotifier::notifySocketActivity(signed int, bool, bool)"};
  EXPECT_EQ(log.scopes(), steps);
  report_statistics(clock);
  for (const std::string& step : steps) EXPECT_EQ(log.texts("Stats__" + step).size(), 1U);

  log.clear();
  const LogScopeGuard outer("outer");
  for (int i = 0; i < 300; ++i) notifier.notifyIdle(false);
  EXPECT_EQ(log.scopes().size(), 1U + 199);
  EXPECT_EQ(Stack.depth, 1U);
}

TEST(Timestamp, IsTheLocalTimeOfDay) {
  FakeClock clock;
  clock.time_us += (9 * 3600 + 5 * 60 + 3) * int64_t{1'000'000} + 42;
  EXPECT_STREQ(GenString(ut_new_timestamp()).get(), "09:05:03.000042");
  EXPECT_STREQ(ut_static_timestamp(), "09:05:03.000042");
  char buffer[17];
  EXPECT_EQ(ut_format_timestamp(buffer, sizeof(buffer), ": "), 17);
  EXPECT_STREQ(buffer, "09:05:03.000042:");
}

TEST(Clock, WallTimeCountsFrom1601) {
  constexpr int64_t kSecondsUntil1970 = 11'644'473'600;
  const auto now = static_cast<double>(std::time(nullptr) + kSecondsUntil1970);
  EXPECT_NEAR(ut_time_ms() / 1e3, now, 60);
  EXPECT_NEAR(ut_time_us() / 1e6, now, 60);
  EXPECT_NEAR(ut_local_time_us() / 1e6, now, 15 * 3600);
}

}  // namespace
