#include "shared/libcxxutil/ut_retryhandler.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shared/libcxxutil/ut_idle/fake_clock.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

using Texts = std::vector<std::string>;

struct Handler : RetryHandler {
  using RetryHandler::RetryHandler;
  void waitForRetry() override {}
};

struct Condition : RetryCondition {
  ~Condition() override { ++deleted; }
  bool isRetryAllowed() override { return allowed; }

  static inline int deleted = 0;
  bool allowed = true;
};

TEST(RetryHandler, TimeIsInUnitsOrMilliseconds) {
  const std::pair<int32_t, int32_t> cases[] = {
      {-1, 15000}, {2, 30000}, {1000500, 500}, {1000001, 1}, {1000000, std::numeric_limits<int32_t>::max()},
      {0, -1},     {-2, -1}};
  for (const auto& [time, limit] : cases) EXPECT_EQ(Handler(time).getLimit(), limit) << time;
}

TEST(RetryHandler, RefusesFromTheLimitOnAcrossTheWrap) {
  for (const uint32_t start : kTicksBeforeWrap) {
    FakeClock clock(start);
    FakeHostLog log;
    Handler handler(RetryHandler::kTimeInMs + 500);
    handler.start();
    EXPECT_TRUE(handler.retryOp());
    clock.advance(499);
    EXPECT_TRUE(handler.retryOp());
    clock.advance(1);
    EXPECT_FALSE(handler.retryOp());
    EXPECT_EQ(log.texts("retryOp"), Texts{"bool RetryHandler::retryOp(): Time limit exceeded"});
    handler.restart();
    EXPECT_TRUE(handler.retryOp());
  }
}

TEST_IN_CHILD(RetryHandler, TimeToDieStopsOnlyHandlersWithALimit) {
  FakeClock clock;
  FakeHostLog log;
  Handler limited(1), unlimited;
  limited.start();
  RetryHandler::setTimeToDie(2);
  clock.advance(2000);
  EXPECT_TRUE(limited.retryOp());
  EXPECT_FALSE(RetryHandler::isTimeToDie());

  clock.advance(1);
  EXPECT_TRUE(unlimited.retryOp());
  EXPECT_FALSE(limited.retryOp());
  EXPECT_TRUE(RetryHandler::isTimeToDie());
  EXPECT_EQ(log.texts("retryOp"), (Texts{"bool RetryHandler::retryOp(): Time to die limit exceeded",
                                         "static bool RetryHandler::isTimeToDie(): Time limit expired"}));
}

TEST(RetryHandler, AConditionRefusesForAsLongAsItIsInstalled) {
  FakeHostLog log;
  CapturedMessages messages;
  Condition condition;
  Handler handler;
  EXPECT_TRUE(handler.installCondition(&condition));
  EXPECT_FALSE(handler.installCondition(&condition));
  EXPECT_TRUE(handler.retryOp());
  condition.allowed = false;
  EXPECT_FALSE(handler.retryOp());

  EXPECT_TRUE(handler.removeCondition(&condition));
  EXPECT_FALSE(handler.removeCondition(&condition));
  EXPECT_TRUE(handler.retryOp());
  EXPECT_EQ(log.texts("retryOp"), Texts{"bool RetryHandler::retryOp(): Retry condition blocked further attempts"});
  EXPECT_EQ(messages.take(), "warning: Attempting to install a RetryCondition that is already installed.\n");
}

TEST(RetryHandler, DeletesOwnedConditionsOnceAndWarnsAboutOthers) {
  CapturedMessages messages;
  Condition borrowed;
  Condition::deleted = 0;
  {
    Handler handler;
    auto* owned = new Condition;
    EXPECT_TRUE(handler.installOwnedCondition(owned));
    handler.removeCondition(owned);
    EXPECT_FALSE(handler.installOwnedCondition(owned));
    handler.installCondition(&borrowed);
  }
  EXPECT_EQ(Condition::deleted, 1);
  EXPECT_EQ(messages.take(),
            "warning: Attempting to install a RetryCondition that is already installed into the owned list.\n"
            "warning: Deleting RetryHandler, but it still has 1 RetryConditions installed on it.\n");
}

}  // namespace
