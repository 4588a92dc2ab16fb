// Sending, serving and nesting.
#include <gtest/gtest.h>

#include "tests/shared/stp_transport/calculator.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/fake_host_log.h"

namespace {

using Texts = std::vector<std::string>;

constexpr char kName[] = "STP__Calc [2,1]";

class Endpoint : public testing::Test, protected CalculatorRig {
 protected:
  void TearDown() override {
    EXPECT_EQ(STPTransport::getMessageDepth(), 0);
    EXPECT_EQ(Stack.depth, 0U);
    if (!endpoint) return;
    EXPECT_EQ(endpoint->getBusyCount(), 0);
    EXPECT_EQ(endpoint->getNumRefs(), 1);
  }

  void answerWithSum() {
    peer.on_request = [this](const Packet& request) { peer.send(request.reply("sum:0x5 ")); };
  }
};

TEST_F(Endpoint, AnswersARequestByIdOrByName) {
  int serial = 2;
  for (const int id : {0, -1}) {
    peer.send(words({44, 20, 1, 2, 8, 0, 14, id, 1, 0x80010007, 3}) + "add b:0x8 a:32  " + words({0}));
    EXPECT_EQ(peer.takeBytes(),
              words({44, 16, 2, 1, serial++, 8, -1, -1, 0, 0x80010007, 3}) + "sum:0x28 " + std::string(7, '\0'));
  }
  peer.send(Packet{.serial = 9, .id = -1, .flags = 1, .body = "ad "});
  EXPECT_EQ(peer.takePackets().at(0).body, "");
  EXPECT_EQ(endpoint->served.back(), " 9");
}

TEST_F(Endpoint, ACommandsActionIsReadWhateverItsId) {
  for (const int id : {3, -1}) {
    peer.send(Packet{.type = 13, .id = id, .flags = 1, .body = "run __action:0x7 "});
    EXPECT_EQ(peer.takePackets().at(0).body, "__ret:0x73 ");
  }
}

TEST_F(Endpoint, TracesARequestInsideAServedOne) {
  answerWithSum();
  endpoint->on_run = [&] { EXPECT_EQ(endpoint->add(2, 3), 5U); };
  FakeHostLog host;
  peer.send(Packet{.id = Calculator::kRun, .flags = 1, .conversation = 0x80010007, .depth = 4, .body = "run "});

  const std::vector<HostLogRecord> expected = {
      {kORXLogMarkerSet, "", "9"},
      {kORXLogScopeBegin, "Stack", "Calc[2,1]::msg_run", 1},
      {kORXLogText, kName, "RECV: run: "},
      {kORXLogMarkerClear, "", "9"},
      {kORXLogScopeBegin, "Stack", "Calc[2,1]::send_add", 2},
      {kORXLogText, kName, "SEND: add: a:0x2, b:0x3"},
      {kORXLogMarkerSet, "", "9"},
      {kORXLogScopeEnd, "Stack", "", 2},
      {kORXLogText, kName, "RECV: add: sum:0x5"},
      {kORXLogText, kName, "REPLY: run: "},
      {kORXLogScopeEnd, "Stack", "", 1},
      {kORXLogMarkerClear, "", "9"},
  };
  EXPECT_EQ(host.records(), expected);
  EXPECT_EQ(peer.takeBytes().substr(0, 64),
            words({44, 20, 2, 1, 2, 0, 14, 0, 0x41, 0x80010007, 5}) + "add a:0x2 b:0x3 " + words({0}));
}

TEST_F(Endpoint, TheSendCheckRefusesAndLogs) {
  const struct {
    void (*prepare)(Calculator&);
    int code;
    std::string text;
    bool one_way_passes = false;
  } cases[] = {
      {[](Calculator& e) { e.attach(nullptr, 0, 0, 0); }, 3, "Attempted send on NULL transport."},
      {nullptr, 3, "Attempted send before negotiation is complete."},
      {[](Calculator& e) { e.markSendDown(); }, 1, "[send]: virtual connection is down"},
      {[](Calculator& e) { e.markReceiveDown(); }, 1, "[send]: virtual connection is down", true},
      {[](Calculator& e) { e.getTransport()->close(nullptr); }, 5, "[send]: physical connection is down"},
  };
  for (const auto& [prepare, code, text, one_way_passes] : cases) {
    SCOPED_TRACE(text);
    const auto sender = make_ref<Calculator>(peer.transport.get());
    if (prepare) {
      sender->applyIdentityNegotiation();
      prepare(*sender);
    }
    FakeHostLog host;
    EXPECT_EQ(sender->add(1, 2), std::nullopt);
    EXPECT_EQ(describe(sender->status), std::to_string(code) + " " + text);
    EXPECT_EQ(host.records(), (std::vector<HostLogRecord>{{kORXLogText, kName, "SEND FAILED: add (" + text + ")"}}));
    sender->poke();
    EXPECT_EQ(peer.takePackets().size(), one_way_passes ? 1U : 0U);
  }
}

TEST_F(Endpoint, AQueuedMessageLeavesWithTheNextSend) {
  endpoint->poke(false);
  EXPECT_EQ(peer.wakes, 0);
  endpoint->poke(true);
  EXPECT_EQ(peer.takePackets().size(), 2U);
}

TEST_F(Endpoint, ADownConnectionStillServesButSendsNoReply) {
  FakeHostLog host;
  endpoint->setConnectionDown();
  endpoint->setConnectionDown();
  peer.send(Packet{.flags = 1, .body = "add "});
  EXPECT_EQ(endpoint->times_down, 1);
  EXPECT_EQ(endpoint->served, Texts{"add 2"});
  EXPECT_EQ(host.texts(kName).at(0), "Note: Delivering when receiving is down: add (2,458753)");
  EXPECT_EQ(peer.takeBytes(), "");
}

TEST_F(Endpoint, AWaitEndsOnTimeOutOrWhenTheConnectionGoes) {
  constexpr char kTimedOut[] = "7 [awaitResponse]: reached timeout while waiting to receive response";
  endpoint->setRetryHandler(new TimeoutSTPRetryHandler(peer.transport.get(), 20));
  endpoint->attach(peer.transport.get(), 0, 0, 0);
  EXPECT_EQ(endpoint->add(2, 3), std::nullopt);
  EXPECT_EQ(describe(endpoint->status), kTimedOut);

  answerWithSum();
  EXPECT_EQ(endpoint->add(2, 3), 5U);
  EXPECT_EQ(describe(endpoint->status), "ok");
  peer.on_request = nullptr;

  const auto other = make_ref<Calculator>(peer.transport.get(), 4, 3);
  other->applyIdentityNegotiation();
  SteppingHandler going_down(INT32_MAX, [&] { other->setConnectionDown(); });
  other->add(2, 3, &going_down);
  EXPECT_EQ(describe(other->status), kTimedOut);

  SteppingHandler closing(INT32_MAX, [&] { peer.transport->close(nullptr); });
  endpoint->add(2, 3, &closing);
  EXPECT_EQ(describe(endpoint->status), "5 [awaitResponse]: connection closed while waiting to receive response");
}

TEST_F(Endpoint, TheDefaultHandlerSaysWhyItRefuses) {
  FakeHostLog host;
  RetryHandler& handler = *endpoint->getRetryHandler();
  EXPECT_TRUE(handler.retryOp());
  peer.transport->connect("127.0.0.1", 1, nullptr);
  EXPECT_FALSE(handler.retryOp());
  peer.transport->close(nullptr);
  EXPECT_FALSE(handler.retryOp());
  EXPECT_EQ(host.texts("retryOp"),
            (Texts{"bool STPRetryHandler::retryOp(): Transport error: [connect]: Already connected",
                   "bool STPRetryHandler::retryOp(): Transport dead"}));
}

TEST_F(Endpoint, AStrictWaitAdmitsOnlyDeeperRequestsOfItsConversation) {
  constexpr uint32_t kOwn = 0x80010007;
  peer.on_request = [&](const Packet& request) {
    peer.offer(Packet{.serial = 10, .conversation = 0x80010008, .depth = 3}.bytes() +
               Packet{.serial = 11, .conversation = kOwn, .depth = 2}.bytes() +
               Packet{.serial = 12, .conversation = kOwn, .depth = 3}.bytes() +
               Packet{.serial = 13, .flags = STP_FLAG_ANYTIME}.bytes() +
               Packet{.serial = 14, .id = Calculator::kPoke}.bytes() + request.reply("sum:5 ").bytes());
  };
  endpoint->on_run = [&] { EXPECT_EQ(endpoint->add(2, 3), 5U); };
  peer.send(Packet{.id = Calculator::kRun, .conversation = kOwn});
  EXPECT_EQ(endpoint->served, (Texts{"run 2", "add 12", "add 13", "poke 14"}));

  endpoint->served.clear();
  peer.send(Packet{.serial = 15});
  EXPECT_EQ(endpoint->served, (Texts{"add 10", "add 11", "add 15"}));
}

TEST_F(Endpoint, AHandlerIsInterruptedByAllButNestedOnlyRequests) {
  endpoint->on_run = [&] {
    peer.send(Packet{.serial = 10, .flags = STP_FLAG_NESTED_ONLY});
    peer.send(Packet{.serial = 11, .flags = STP_FLAG_NESTED_ONLY, .depth = 2});
    peer.send(Packet{.serial = 12, .conversation = 5});
  };
  peer.send(Packet{.id = Calculator::kRun});
  peer.send("");
  EXPECT_EQ(endpoint->served, (Texts{"run 2", "add 11", "add 12", "add 10"}));
}

TEST_F(Endpoint, ARequestDoesNotOvertakeTheReplyBeforeIt) {
  peer.on_request = [&](const Packet& request) {
    peer.send(request.reply("sum:5 ").bytes() + Packet{.id = Calculator::kPoke, .depth = request.depth}.bytes());
  };
  EXPECT_EQ(endpoint->add(2, 3), 5U);
  EXPECT_EQ(endpoint->served, Texts{});
  peer.send("");
  EXPECT_EQ(endpoint->served, Texts{"poke 2"});
}

TEST_F(Endpoint, AHeldBackMessageKeepsItsEndpointAliveUntilItIsDelivered) {
  for (const bool dropped : {false, true}) {
    FakeHostLog host;
    bool destroyed = false;
    endpoint->on_destroy = [&] { destroyed = true; };
    endpoint->setRecvLog(nullptr);
    {
      const STPMessageDepthGuard busy(true);
      STPMessagePtr message = Packet{.flags = STP_FLAG_NESTED_ONLY, .conversation = 6}.message();
      EXPECT_FALSE(endpoint->deliverMessage(message.get(), 14, 0));
      peer.transport->routePacket(std::move(message));
      if (dropped) endpoint.reset();
    }
    EXPECT_FALSE(destroyed);
    peer.send("");
    EXPECT_EQ(destroyed, dropped);
    EXPECT_EQ(host.texts(kName),
              (Texts{"Note: Delaying delivery of add (2,6)", "Note: Delaying delivery of add (2,6)",
                     "Note: Delivered delayed message add (2,6)",
                     dropped ? "Note: Destroying STPSpecClass after delivering last delayed message on connection"
                             : "Note: Finished delivering all delayed messages on connection"}));
  }
}

TEST_F(Endpoint, AFloodOfNestedRequestsDoesNotOverflowTheStack) {
  constexpr size_t kRequests = 1000;
  int depth = 0;
  int deepest = 0;
  endpoint->on_run = [&] {
    deepest = std::max(deepest, ++depth);
    peer.transport->serviceOnce(0, nullptr);
    --depth;
  };
  std::string stream;
  for (size_t i = 0; i < kRequests; ++i) stream += Packet{.id = Calculator::kRun, .flags = STP_FLAG_ANYTIME}.bytes();
  peer.send(stream);
  peer.send("");
  EXPECT_EQ(deepest, 256);
  EXPECT_EQ(endpoint->served.size(), kRequests);
}

TEST_F(Endpoint, AHandlerMayDropTheLastReferencesAndStillReply) {
  bool destroyed = false;
  endpoint->on_destroy = [&] { destroyed = true; };
  endpoint->on_run = [&] {
    endpoint->attach(nullptr, 0, 0, 0);
    endpoint.reset();
    peer.transport.reset();
  };
  peer.send(Packet{.id = Calculator::kRun, .flags = 1});
  EXPECT_EQ(peer.takePackets().size(), 1U);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(STPTransport::findById(peer.id), nullptr);
}

TEST_F(Endpoint, AMebibyteTravelsBothWaysWithTheLogOn) {
  const std::vector<uint8_t> data = sample_bytes(1 << 20);
  std::string text = "data:(0x100000 )[ ";
  for (const uint8_t byte : data) {
    char number[8];
    text.append(number, std::snprintf(number, sizeof number, "0x%x ", byte));
  }
  text += " ] ";

  FakeHostLog host;
  peer.on_request = [&](const Packet& request) {
    EXPECT_TRUE(request.body == "echo " + text);
    peer.send(request.reply(text));
  };
  EXPECT_TRUE(endpoint->echo(data) == data);
  EXPECT_EQ(host.texts(kName).at(1).size(), 16383U);
}

TEST(EndpointMemory, NothingIsLeftAfterAConnectionEnds) {
  const auto connect_once = [] {
    CalculatorRig rig;
    const Packet tables{.type = 12, .id = 1, .body = R"(name:a vstamp:"1" msgs:(2)[ { name:add } { name:zip } ] )"};
    rig.peer.send(tables.bytes() + tables.bytes() + Packet{.to = 9}.bytes() + Packet{}.reply("").bytes());
    rig.peer.on_request = [&](const Packet& request) {
      rig.peer.send(request.reply(R"(msgs:(2)[ { name:add fmt:"x" } { name:zip fmt:"y" } ] )"));
    };
    rig.endpoint->requestInterface(nullptr, nullptr);
    rig.endpoint->requestInterface(nullptr, nullptr);
    rig.endpoint->add(1, 2);
  };
  connect_once();
  const CountingAllocator allocator;
  connect_once();
  const size_t left = allocator.liveBlocks();
  EXPECT_EQ(left, 0U);
}

}  // namespace
