#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "tests/services/flash/test_service.h"
#include "tests/support/captured_messages.h"
#include "tests/support/counting_allocator.h"

namespace {

const std::string kRankRequest = sim::encode(
    {.source = 1, .destination = 2, .serial = 1, .type = 14, .id = 11, .flags = 1, .body = "get_detect_rank "});

// A host that leaves the library's output where it is, and does in its callbacks only what a test says.
struct BareHost {
  explicit BareHost(const char* service = TestService::registered()) {
    current = this;
    id = initializeService(service, &start, &length, &length, &block, onWake, 11, &lib_start, &lib_length,
                           &lib_capacity, &lib_block, &lib_wake, &lib_wake_argument, onRead, 22, nullptr);
  }
  ~BareHost() { shutdownService(id); }

  void write(const std::string& bytes) {
    pending = bytes;
    block = pending.data();
    length = static_cast<int>(pending.size());
  }

  static void onWake(int argument) { current->called("wake", argument); }
  static void onRead(int argument) { current->called("read", argument); }
  void called(const std::string& function, int argument) {
    calls += function + std::to_string(argument) + " ";
    if (in_callback) in_callback();
  }

  static inline BareHost* current = nullptr;

  int id = 0;
  std::string calls;
  std::function<void()> in_callback;

  std::string pending;
  int start = 0, length = 0;
  char* block = nullptr;
  int *lib_start = nullptr, *lib_length = nullptr, *lib_capacity = nullptr;
  char** lib_block = nullptr;
  void (*lib_wake)(int) = nullptr;
  int lib_wake_argument = 0;
};

TEST(Exports, IdsCountUpUntilTheLastConnectionIsClosed) {
  ServiceRig first;
  EXPECT_EQ(BareHost("TEST_SERVICE").id, -1);
  EXPECT_EQ(BareHost(nullptr).id, -1);
  ServiceRig second;
  EXPECT_EQ(first.host.connection().id(), 1);
  EXPECT_EQ(second.host.connection().id(), 2);

  first.host.connection().close();
  shutdownService(1);
  EXPECT_EQ(negotiate(1), 0);
  EXPECT_EQ(second.host.getDetectRank(), 40);
  EXPECT_EQ(BareHost().id, 3);

  second.host.connection().close();
  EXPECT_EQ(sharedObjectServiceTable, nullptr);
  EXPECT_FALSE(STPTransport::anyLive());
  EXPECT_EQ(negotiate(2), 0);
  driveIdle(2);
  EXPECT_EQ(BareHost().id, 1);
}

TEST(Exports, RefuseToWorkBeforeStaticInitialisation) {
  CapturedMessages messages;
  const ScopedValue not_yet(initCalled, false);
  const BareHost host;
  EXPECT_EQ(host.id, -1);
  EXPECT_EQ(sharedObjectServiceTable, nullptr);
  EXPECT_EQ(messages.take(), "error: _init not called in shared object.\n");
}

TEST(Exports, DriveIdleActsOnlyOnNewBytesAndThenHasTheHostRead) {
  BareHost host;
  host.write(kRankRequest);
  driveIdle(host.id);
  EXPECT_EQ(host.calls, "wake11 read22 ");
  EXPECT_EQ(host.length, 0);
  EXPECT_STREQ(*host.lib_block + *host.lib_start + 44, "rank:0x28 ");

  driveIdle(host.id);
  EXPECT_EQ(host.calls, "wake11 read22 ");

  host.in_callback = [&] { *host.lib_length = 0; };
  host.write(kRankRequest);
  driveIdle(host.id);
  EXPECT_EQ(host.calls, "wake11 read22 wake11 ");
}

TEST(Exports, TheHostMayShutDownInsideAnyCallback) {
  const std::pair<void (*)(BareHost&), std::string> cases[] = {
      {[](BareHost& host) { EXPECT_EQ(negotiate(host.id), 0); }, "wake11 "},
      {[](BareHost& host) { driveIdle(host.id); }, "wake11 "},
      {[](BareHost& host) { host.lib_wake(host.lib_wake_argument); }, "wake11 "},
      {[](BareHost&) { IdleNotifier::getGlobalNotifier()->notifySocketActivity(0, true, false); }, "read22 "},
  };
  for (const auto& [enter, calls] : cases) {
    BareHost host;
    host.write(kRankRequest);
    host.in_callback = [&] {
      shutdownService(host.id);
      host.length = 1;
      host.block = nullptr;
    };
    enter(host);
    EXPECT_EQ(host.calls, calls);
    EXPECT_EQ(TestService::live, 0);
    EXPECT_FALSE(STPTransport::anyLive());
  }
}

TEST(Exports, ShutdownDropsARequestThatWasHeldBack) {
  ServiceRig rig;
  rig.host.on_request = [&](const sim::Request&) -> sim::Text {
    rig.link.write(1,
                   sim::encode({.source = 1, .destination = 2, .type = 14, .id = 11, .flags = STP_FLAG_NESTED_ONLY}));
    rig.link.wake(1);
    EXPECT_TRUE(sharedObjectServiceTable->findTransport(1)->hasDelayedPackets());
    rig.host.connection().close();
    return "";
  };
  rig.drive([&] { EXPECT_EQ(get_ti(rig.bi), 0U); });
  EXPECT_EQ(TestService::live, 0);
  EXPECT_FALSE(STPTransport::anyLive());
}

TEST(Exports, OpeningAndClosingLeavesNothingBehind) {
  const auto cycles = [](int count) {
    while (count-- > 0) {
      ServiceRig rig;
      rig.host.driverValid(rig.bank);
      rig.host.inject(count % 2 ? sim::Fault::cut : sim::Fault::error_reply, 2);
      rig.drive([&] {
        char text[8];
        FlashError err;
        get_cpu_string(rig.ti, text, sizeof text);
        target_read(rig.ti, TinyTarget::kRam, 32, &err);
        EXPECT_NE(err.code, 0);
      });
    }
  };
  CountingAllocator allocator;
  cycles(4);
  const size_t settled = allocator.liveBytes();
  cycles(100);
  EXPECT_EQ(allocator.liveBytes(), settled);
}

}  // namespace
