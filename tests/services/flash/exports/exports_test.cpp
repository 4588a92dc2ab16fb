#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The arguments of initializeService, which a test spoils one at a time.
struct OpenArguments {
  int open() const {
    return initializeService(name, start, length, capacity, block, wake, 0, lib_start, lib_length, lib_capacity,
                             lib_block, lib_wake, lib_wake_argument, read, 0, nullptr);
  }

  int host_start = 0, host_length = 0, host_capacity = 0;
  char* host_block = nullptr;
  int *out_start = nullptr, *out_length = nullptr, *out_capacity = nullptr;
  char** out_block = nullptr;
  void (*out_wake)(int) = nullptr;
  int out_wake_argument = 0;

  const char* name = TestService::registered();
  int* start = &host_start;
  int* length = &host_length;
  int* capacity = &host_capacity;
  char** block = &host_block;
  void (*wake)(int) = [](int) {};
  void (*read)(int) = [](int) {};
  int** lib_start = &out_start;
  int** lib_length = &out_length;
  int** lib_capacity = &out_capacity;
  char*** lib_block = &out_block;
  void (**lib_wake)(int) = &out_wake;
  int* lib_wake_argument = &out_wake_argument;
};

TEST(Exports, ANullFieldOrOutPointerOpensNoConnection) {
  const std::pair<const char*, void (*)(OpenArguments&)> spoilers[] = {
      {"start", [](OpenArguments& a) { a.start = nullptr; }},
      {"length", [](OpenArguments& a) { a.length = nullptr; }},
      {"block", [](OpenArguments& a) { a.block = nullptr; }},
      {"wake", [](OpenArguments& a) { a.wake = nullptr; }},
      {"lib_start", [](OpenArguments& a) { a.lib_start = nullptr; }},
      {"lib_length", [](OpenArguments& a) { a.lib_length = nullptr; }},
      {"lib_capacity", [](OpenArguments& a) { a.lib_capacity = nullptr; }},
      {"lib_block", [](OpenArguments& a) { a.lib_block = nullptr; }},
      {"lib_wake", [](OpenArguments& a) { a.lib_wake = nullptr; }},
      {"lib_wake_argument", [](OpenArguments& a) { a.lib_wake_argument = nullptr; }},
  };
  for (const auto& [field, spoil] : spoilers) {
    SCOPED_TRACE(field);
    CapturedMessages messages;
    OpenArguments arguments;
    spoil(arguments);
    EXPECT_EQ(arguments.open(), -1);
    EXPECT_EQ(messages.take(), "error: initializeService: a buffer field, hostWake or an out-pointer is null.\n");
    EXPECT_EQ(TestService::live, 0);
    EXPECT_FALSE(STPTransport::anyLive());
  }
  const BareHost later;
  EXPECT_EQ(later.id, 1);
}

TEST(Exports, NeitherHostReadNorTheHostsCapacityIsNeeded) {
  OpenArguments arguments;
  arguments.read = nullptr;
  arguments.capacity = nullptr;
  const int id = arguments.open();
  ASSERT_EQ(id, 1);
  std::string request = kRankRequest;
  arguments.host_block = request.data();
  arguments.host_length = static_cast<int>(request.size());
  driveIdle(id);
  EXPECT_EQ(arguments.host_length, 0);
  ASSERT_GT(*arguments.out_length, 44);
  EXPECT_STREQ(*arguments.out_block + *arguments.out_start + 44, "rank:0x28 ");
  shutdownService(id);
  EXPECT_FALSE(STPTransport::anyLive());
}

TEST(Exports, IdsThatNameNoConnectionAreIgnored) {
  BareHost host;
  for (const int id : {0, -1, INT32_MIN, INT32_MAX, host.id + 1}) {
    EXPECT_EQ(negotiate(id), 0);
    driveIdle(id);
    shutdownService(id);
  }
  EXPECT_EQ(sharedObjectServiceTable->count(), 1);
  EXPECT_EQ(host.calls, "");

  host.write(kRankRequest);
  driveIdle(host.id);
  EXPECT_EQ(host.calls, "wake11 read22 ");

  shutdownService(host.id);
  shutdownService(host.id);
  EXPECT_EQ(sharedObjectServiceTable, nullptr);
  host.id = -1;
}

TEST(Exports, APacketInPiecesIsServedOnceWhole) {
  BareHost host;
  host.write(kRankRequest.substr(0, 10));
  driveIdle(host.id);
  EXPECT_EQ(host.length, 0);
  EXPECT_EQ(host.calls, "");

  host.write(kRankRequest.substr(10));
  driveIdle(host.id);
  EXPECT_EQ(host.calls, "wake11 read22 ");
}

TEST(Exports, ManyConnectionsAreServedApart) {
  std::vector<std::unique_ptr<BareHost>> hosts;
  for (int i = 0; i < 40; ++i) hosts.push_back(std::make_unique<BareHost>());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(hosts[i]->id, i + 1);
  EXPECT_EQ(TestService::live, 40);

  BareHost::current = hosts[7].get();
  hosts[7]->write(kRankRequest);
  driveIdle(hosts[7]->id);
  EXPECT_EQ(hosts[7]->calls, "wake11 read22 ");
  EXPECT_STREQ(*hosts[7]->lib_block + *hosts[7]->lib_start + 44, "rank:0x28 ");
  EXPECT_EQ(*hosts[8]->lib_length, 0);

  hosts.clear();
  EXPECT_EQ(TestService::live, 0);
}

TEST(Exports, TheSameBuffersMayBeHandedOverTwice) {
  OpenArguments arguments;
  const int first = arguments.open();
  const int second = arguments.open();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  std::string request = kRankRequest;
  arguments.host_block = request.data();
  arguments.host_length = static_cast<int>(request.size());
  driveIdle(second);
  driveIdle(first);
  EXPECT_EQ(arguments.host_length, 0);
  EXPECT_STREQ(*arguments.out_block + *arguments.out_start + 44, "rank:0x28 ");
  EXPECT_FALSE(sharedObjectServiceTable->findTransport(first)->hasPendingOutput());
  shutdownService(first);
  shutdownService(second);
  EXPECT_FALSE(STPTransport::anyLive());
}

TEST(Exports, TheHostMayReachOtherConnectionsInsideACallback) {
  BareHost other;
  BareHost host;
  int opened = 0;
  host.in_callback = [&] {
    if (host.calls != "wake11 ") return;
    driveIdle(other.id);
    EXPECT_EQ(negotiate(other.id + 100), 0);
    shutdownService(other.id);
    opened = BareHost().id;
    BareHost::current = &host;
    driveIdle(host.id);
  };
  host.write(kRankRequest);
  driveIdle(host.id);
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(host.calls, "wake11 read22 ");
  EXPECT_EQ(TestService::live, 1);
  other.id = -1;
}

TEST(Exports, ABrokenHostBufferFailsTheConnection) {
  char bytes[64] = {};
  const std::pair<const char*, std::function<void(BareHost&)>> spoilers[] = {
      {"negative start", [&](BareHost& h) { h.block = bytes, h.start = -4096, h.length = 8; }},
      {"null block", [&](BareHost& h) { h.block = nullptr, h.length = 8; }},
      {"start past the range", [&](BareHost& h) { h.block = bytes, h.start = INT32_MAX - 4, h.length = 8; }},
  };
  for (const auto& [what, spoil] : spoilers) {
    SCOPED_TRACE(what);
    BareHost host;
    spoil(host);
    driveIdle(host.id);
    host.lib_wake(host.lib_wake_argument);
    EXPECT_FALSE(sharedObjectServiceTable->findTransport(host.id)->isConnected());
    EXPECT_EQ(host.calls, "");
    EXPECT_EQ(negotiate(host.id), 0);
  }
}

TEST(Exports, ANegativeLengthIsNothingPending) {
  BareHost host;
  host.write(kRankRequest);
  host.length = -5;
  driveIdle(host.id);
  host.lib_wake(host.lib_wake_argument);
  EXPECT_EQ(host.calls, "");
  EXPECT_EQ(host.length, -5);

  host.write(kRankRequest);
  driveIdle(host.id);
  EXPECT_EQ(host.calls, "wake11 read22 ");
}

}  // namespace
