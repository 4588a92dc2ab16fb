#include "shared/libcxxutil/ut_idle/idle_notifier.h"

#include <array>
#include <memory>
#include <vector>

#include "shared/libcxxutil/ut_idle/alarm_handler.h"
#include "shared/libcxxutil/ut_idle/idle_retry_handler.h"
#include "tests/shared/libcxxutil/ut_idle/fake_clock.h"
#include "tests/shared/libcxxutil/ut_idle/scripted_listeners.h"
#include "tests/support/child_process.h"
#include "tests/support/counting_allocator.h"

namespace {

using Idlers = NotifierTest;
using Timers = NotifierTest;
using Listeners = NotifierTest;

TEST_F(Idlers, RunInAddressOrderAndMayChangeTheSet) {
  for (const int padding : {0, 16}) {
    std::vector idlers{ScriptedIdler("first"), ScriptedIdler("removed"), ScriptedIdler("outer"),
                       ScriptedIdler("added")};
    idlers.insert(idlers.end(), padding, ScriptedIdler(""));
    for (auto idler = idlers.rbegin(); idler != idlers.rend(); ++idler) notifier.addIdler(&*idler);
    notifier.removeIdler(&idlers[3]);
    idlers[0].action = [&] {
      notifier.removeIdler(&idlers[1]);
      notifier.addIdler(&idlers[3]);
    };
    idlers[2].nests = false;

    const std::string unnamed(padding, ' ');
    EXPECT_EQ(idle(), "first outer " + unnamed);
    EXPECT_EQ(idle(true), "first added " + unnamed);
    for (ScriptedIdler& idler : idlers) notifier.removeIdler(&idler);
  }
}

TEST_F(Idlers, AFewNeedNoAllocation) {
  std::vector<ScriptedIdler> idlers(15, ScriptedIdler(""));
  for (ScriptedIdler& idler : idlers) idler.nests = false, notifier.addIdler(&idler);
  idle(true);
  CountingAllocator heap;
  idle(true);
  EXPECT_EQ(heap.allocations(), 0U);
}

TEST_F(Timers, FireByDeadlineThenInTheOrderAddedAcrossTheWrap) {
  for (const uint32_t start : kTicksBeforeWrap) {
    FakeClock clock(start);
    ScriptedTimer slow("slow"), a("a"), b("b"), always("always");
    notifier.addTimer(&slow, 25);
    notifier.addTimer(&a, 10);
    notifier.addTimer(&b, 10);
    clock.advance(9);
    EXPECT_EQ(notifier.msUntilNextTimer(false), 1);
    EXPECT_EQ(timers(), "");
    clock.advance(1);
    EXPECT_EQ(timers(), "a b ");

    notifier.addTimer(&always, 0);
    clock.advance(100);
    EXPECT_EQ(notifier.msUntilNextTimer(false), 0);
    EXPECT_EQ(timers(), "always a b slow ");
    EXPECT_EQ(timers(), "always ");

    for (ScriptedTimer* timer : {&slow, &a, &b, &always}) EXPECT_TRUE(notifier.removeTimer(timer));
    EXPECT_FALSE(notifier.resetTimer(&a, 1));
    EXPECT_EQ(notifier.getTimerInterval(&a), -1);
    EXPECT_EQ(notifier.msUntilNextTimer(false), -1);
  }
}

TEST_F(Timers, OneThatAnEarlierCallbackRemovesOrResetsDoesNotFire) {
  FakeClock clock;
  ScriptedTimer first("first"), removed("removed"), reset("reset");
  for (ScriptedTimer* timer : {&first, &removed, &reset}) notifier.addTimer(timer, 10);
  first.action = [&] { notifier.removeTimer(&first), notifier.removeTimer(&removed), notifier.resetTimer(&reset, 50); };
  clock.advance(10);
  EXPECT_EQ(timers(), "first ");
  EXPECT_EQ(notifier.msUntilNextTimer(false), 50);
  EXPECT_EQ(notifier.countListeners(), 1);
}

TEST_F(Timers, ANestedPassLooksPastThoseThatDoNotNest) {
  FakeClock clock;
  ScriptedTimer outer("outer"), inner("inner");
  outer.nests = false;
  notifier.addTimer(&outer, 5);
  EXPECT_EQ(notifier.msUntilNextTimer(true), -1);
  notifier.addTimer(&inner, 10);
  EXPECT_EQ(notifier.msUntilNextTimer(true), 10);
  clock.advance(10);
  EXPECT_EQ(timers(true), "inner ");
  EXPECT_EQ(timers(false), "outer ");
}

TEST_F(Timers, ShortenTheWait) {
  ScriptedTimer timer("timer");
  notifier.addTimer(&timer, 50);
  for (int pass = 0; pass < 100 && notifier.msUntilNextTimer(false) > 0; ++pass) wait();
  EXPECT_EQ(timers(), "timer ");
}

struct Alarm : Scripted, AlarmHandler {
  explicit Alarm(int32_t ms) : Scripted("alarm"), AlarmHandler(ms) {}
  ~Alarm() override { called(".deleted"); }
  void onAlarm() override { called(); }
};

TEST(Alarm, FiresOnceOutsideNestedPassesAndDeletesItself) {
  FakeClock clock;
  IdleNotifier& notifier = *IdleNotifier::getGlobalNotifier();
  const int32_t listeners = notifier.countListeners();
  const auto after = [&](uint32_t ms, bool nested) {
    clock.advance(ms);
    notifier.notifyTimers(nested);
    return Scripted::takeTrace();
  };

  auto* alarm = new Alarm(10);
  EXPECT_EQ(after(9, false), "");
  alarm->restart();
  EXPECT_EQ(after(9, false), "");
  EXPECT_EQ(after(1, true), "");
  EXPECT_EQ(after(0, false), "alarm alarm.deleted ");

  delete new Alarm(10);
  EXPECT_EQ(after(10, false), "alarm.deleted ");
  EXPECT_EQ(notifier.countListeners(), listeners);
}

TEST(GlobalNotifier, ThereIsOnlyEverOne) {
  expect_child_exit([] { IdleNotifier second(IdleNotifier::getGlobalNotifier() != nullptr); }, 1, std::nullopt);
  const auto use_after_destruction = [] {
    delete IdleNotifier::getGlobalNotifier();
    if (!IdleNotifier::getGlobalNotifier()) new Alarm(1);
  };
  expect_child_exit(use_after_destruction, 1, "fatal: Unable to get IdleNotifier in AlarmHandler.\n");
}

TEST_F(Listeners, OneWithoutASocketIsServedOncePerStepWithoutWaiting) {
  ScriptedSocket host("host");
  notifier.addSocketListener(&host);
  notifier.addSocketListener(&host);
  EXPECT_EQ(wait(), "host.read ");
  host.writes = host.excepts = true;
  host.action = [&] { host.dead = true, host.has_work = std::exchange(host.reads, false), host.action = nullptr; };
  EXPECT_EQ(wait(), "host.read host.except host.write host.work host.dead ");
  EXPECT_EQ(wait(), "host.dead ") << "a step that dispatched at once does not poll";
}

TEST_F(Listeners, WithoutDispatchAStepOnlyMarksThem) {
  ScriptedSocket host("host");
  notifier.addSocketListener(&host);
  notifier.notifySocketActivity(0, false, false);
  notifier.notifySocketActivity(-1, false, false);
  EXPECT_FALSE(notifier.hasPendingSocketWork());

  notifier.setForceWait(true);
  notifier.notifySocketActivity(0, false, false);
  EXPECT_TRUE(notifier.hasPendingSocketWork());
  EXPECT_FALSE(notifier.hasPendingWork());
  EXPECT_EQ(Scripted::takeTrace(), "");
  host.reads = false;
  EXPECT_EQ(wait(), "host.read ");
}

TEST_F(Listeners, AHandlerMayDeleteItsListenerAndAddManyOthers) {
  auto first = std::make_unique<ScriptedSocket>("first");
  ScriptedSocket second("second"), third("third");
  std::vector<ScriptedSocket> added(40, ScriptedSocket(""));
  first->writes = true;
  first->action = [&] {
    notifier.removeSocketListener(first.get());
    first.reset();
    for (ScriptedSocket& listener : added) notifier.addSocketListener(&listener);
    for (ScriptedSocket& listener : added) notifier.removeSocketListener(&listener);
    EXPECT_EQ(notifier.countListeners(), 43) << "holes stay while the dispatch runs";
  };
  for (ScriptedSocket* listener : {first.get(), &second, &third}) notifier.addSocketListener(listener);

  EXPECT_EQ(wait(), "first.read second.read third.read ");
  EXPECT_EQ(notifier.countListeners(), 2);
  EXPECT_EQ(wait(), "third.read second.read ") << "the last one filled the hole";
}

TEST_F(Listeners, APostedSignalIsKeptUntilItsListenerIsReady) {
  ScriptedSignal one("one", 1), two("two", 2);
  notifier.addSignalListener(&one);
  notifier.addSignalListener(&two);
  EXPECT_EQ(notifier.findSignalKey(200), 2U);
  EXPECT_EQ(notifier.findSignalKey(300), 0U);

  two.ready = false;
  notifier.postSignal(2, 77);
  EXPECT_EQ(two.argument, 77U);
  EXPECT_EQ(wait(0), "");
  two.ready = true;
  EXPECT_EQ(wait(), "two ");

  notifier.postSignal(1, 0);
  EXPECT_TRUE(notifier.removeSignalListener(&one));
  EXPECT_FALSE(notifier.removeSignalListener(&one));
  notifier.waitAndDispatchSignal(&one);
  EXPECT_EQ(wait(0), "");
}

TEST(IdleRetryHandler, MakesOnePassOfEachNotifierOrSleeps) {
  std::array<IdleNotifier, 2> notifiers{IdleNotifier(false), IdleNotifier(false)};
  ScriptedIdler idler("idler");
  ScriptedTimer inner("inner"), outer("outer");
  ScriptedSocket host("host");
  idler.nests = outer.nests = false;
  notifiers[0].addIdler(&idler);
  notifiers[0].addTimer(&inner, 0);
  notifiers[0].addTimer(&outer, 0);
  notifiers[1].addSocketListener(&host);

  IdleNotifierRetryHandler handler(2, 60, &notifiers[1]);
  EXPECT_EQ(handler.getLimit(), 30000);
  handler.addNotifier(&notifiers[0]);
  handler.waitForRetry();
  EXPECT_EQ(Scripted::takeTrace(), "idler inner host.read ");

  idler.action = [&] { handler.removeNotifier(&notifiers[0]), handler.removeNotifier(&notifiers[1]); };
  handler.waitForRetry();
  EXPECT_EQ(Scripted::takeTrace(), "idler inner ");

  const int32_t start = ut_tick_ms();
  handler.waitForRetry();
  EXPECT_GE(ut_ms_since(start), 30);
}

}  // namespace
