#include "services/servicerouter_proxy/event_loop.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/owners/scope_exit.h"

namespace {

struct Condition : ExitCondition {
  Condition(bool can, bool must, bool registered = false) : ExitCondition(registered), can(can), must(must) {}
  bool canExit() override { return can; }
  bool mustExitNow() override { return must; }
  bool can;
  bool must;
};

struct Action : LoopAction {
  Action(bool registered, std::function<void()> work) : LoopAction(registered), work(std::move(work)) {}
  void run() override {
    const auto outlives_the_action = work;
    outlives_the_action();
  }
  std::function<void()> work;
};

struct Sleep : SleepTime {
  Sleep(bool registered, int32_t ms) : SleepTime(registered), ms(ms) {}
  int32_t getSleepTime() override { return ms; }
  int32_t ms;
};

std::string calls;

TEST(EventLoop, EndsWhenAllAgreeOrOneInsists) {
  Svc_EventLoop loop;
  EXPECT_TRUE(loop.shouldExit());

  bool (*const never)() = [] { return false; };
  loop.addExitPredicate(never);
  EXPECT_FALSE(loop.shouldExit());

  Condition unwilling(false, false);
  Condition insisting(false, true);
  loop.addExitCondition(&unwilling);
  loop.addExitCondition(&insisting);
  EXPECT_TRUE(loop.shouldExit());

  EXPECT_TRUE(loop.removeExitCondition(&insisting));
  EXPECT_TRUE(loop.removeExitPredicate(never));
  EXPECT_FALSE(loop.removeExitPredicate(never));
  EXPECT_FALSE(loop.shouldExit());
}

TEST(EventLoop, TakesTheRegisteredConditionsThatLiveWhenItIsMade) {
  Svc_EventLoop earlier;
  {
    Condition unwilling(false, false, true);
    EXPECT_TRUE(earlier.shouldExit());
    EXPECT_FALSE(Svc_EventLoop().shouldExit());
  }
  EXPECT_TRUE(Svc_EventLoop().shouldExit());
}

TEST(EventLoop, PassSurvivesActionsThatDeleteActions) {
  calls.clear();
  Sleep awake(true, 0);
  std::unique_ptr<Action> first;
  std::unique_ptr<Action> second;
  first = std::make_unique<Action>(true, [&] {
    calls += " first";
    second.reset();
    first.reset();
  });
  second = std::make_unique<Action>(true, [] { calls += " second"; });
  Action third(true, [] { calls += " third"; });
  Action own(false, [] { calls += " own"; });
  void (*const function)() = [] { calls += " function"; };

  Svc_EventLoop loop;
  loop.addLoopFunction(function);
  loop.addLoopAction(&own);
  loop.iterate();
  EXPECT_EQ(std::exchange(calls, {}), " own function first third");

  loop.removeLoopFunction(function);
  loop.removeLoopAction(&own);
  loop.iterate();
  EXPECT_EQ(calls, " third");
}

TEST(EventLoop, SleepTimeComesFromTheNearestSource) {
  Svc_EventLoop loop;
  {
    auto replaced = std::make_unique<Sleep>(true, 1);
    Sleep registered(true, 2);
    replaced.reset();
    EXPECT_EQ(loop.getSleepTime(), 2);
  }
  EXPECT_EQ(loop.getSleepTime(), 1000);

  Sleep registered(true, 2);
  loop.setSleepTimeFunction([] { return 3; });
  EXPECT_EQ(loop.getSleepTime(), 3);
  Sleep own(false, 4);
  loop.setSleepTime(&own);
  EXPECT_EQ(loop.getSleepTime(), 4);
}

TEST(EventLoop, AsksToDisconnectOnceForEachAgreementAndStopsWithoutAProxy) {
  struct CountingProxy : ServiceRouter_Proxy {
    void RequestServiceRouterDisconnect(bool, RetryHandler*, STPStatus*) override { calls += "!"; }
  };
  ScopedValue global(globalServiceRouterProxy, new CountingProxy);
  calls.clear();
  Sleep awake(true, 0);
  Condition condition(false, false, true);

  const std::string answers = "nyyynyy";
  size_t pass = 0;
  Action script(true, [&] {
    if (pass == answers.size()) return globalServiceRouterProxy->release();
    calls += answers[pass];
    condition.can = answers[pass++] == 'y';
  });
  EXPECT_TRUE(Svc_EventLoop().run());
  EXPECT_EQ(calls, "ny!yyny!y");
}

TEST(EventLoop, DisconnectIsRepeatedAfterThirtySecondsEvenAcrossTheWrap) {
  EXPECT_FALSE(disconnect_is_overdue(5, 30005));
  EXPECT_TRUE(disconnect_is_overdue(5, 30006));
  EXPECT_FALSE(disconnect_is_overdue(INT32_MAX - 10, INT32_MAX - 5));
  EXPECT_TRUE(disconnect_is_overdue(INT32_MAX - 10, INT32_MIN + 30000));
}

}  // namespace
