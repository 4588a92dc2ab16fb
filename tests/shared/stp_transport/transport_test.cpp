// Framing, routing and forwarding, below the endpoints.
#include <gtest/gtest.h>

#include "shared/gen_switch/gen_switch.h"
#include "tests/shared/stp_transport/calculator.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"

extern GSwitch RefTransportForDeliver;

namespace {

using Serials = std::vector<int>;

struct Recorder final : ResponseListener {
  explicit Recorder(STPTransport& transport) { transport.addResponseListener(1, 2, this, 14); }

  bool deliver(STPMessage* message, bool sole) override {
    serials.push_back(message->header.serial);
    last = message->header;
    body = message->getBody();
    was_sole = sole;
    if (then) then();
    return accepts;
  }
  const char* getGroupName() override { return ""; }
  const char* getMessageName(STPMessage*) override { return ""; }

  bool accepts = true;
  std::function<void()> then;
  Serials serials;
  STPMessageHeader last;
  std::string body;
  bool was_sole = false;
};

TEST_IN_CHILD(Transport, IdsCountFromOneAndAStaleOneDoesNothing) {
  for (const int expected : {1, 2}) {
    WirePeer peer;
    EXPECT_EQ(peer.id, expected);
    EXPECT_EQ(STPTransport::findById(expected), peer.transport.get());
    peer.transport.reset();
    peer.send(Packet{});
    EXPECT_FALSE(peer.drained());
  }
}

TEST_IN_CHILD(Transport, StampsPacketsWithSerialsAndFreshConversations) {
  WirePeer peer;
  STPTransport::setConversationNode(0x18001);
  const STPMessagePtr first = STPTransport::createMessage(2, 1, 14, 7, 0x22);
  first->putAsciiText("12345");
  EXPECT_EQ(peer.transport->sendMessage(first.get(), nullptr, nullptr), 2);
  EXPECT_EQ(peer.takeBytes(), words({44, 12, 2, 1, 2, 0, 14, 7, 0x22, 0x80010001, 1}) + "12345" + std::string(7, '\0'));
  EXPECT_EQ(STPTransport::currentConversation()->seq, 0);

  for (int seq = 2; seq <= 65535; ++seq) STPTransport::conversationForRequest();
  EXPECT_EQ(peer.transport->enqueueAndFlush(STPTransport::createMessage(2, 1, 15, 8, 0).get(), 1, nullptr), 3);
  EXPECT_EQ(peer.takeBytes(), words({44, 4, 2, 1, 3, 0, 15, 8, 0, 0x80010001, 1, 0}));
  EXPECT_EQ(peer.wakes, 2);

  STPStatus status;
  EXPECT_EQ(peer.transport->sendMessage(STPTransport::createMessage(2, 1, 0, 0, 1).get(), nullptr, &status), 0);
  EXPECT_EQ(describe(status), "3 [enqueueMessage]: invalid message header");
  EXPECT_EQ(STPTransport::getMessageDepth(), 0);
  int id = 0;
  EXPECT_TRUE(peer.transport->getLastSent(nullptr, &id));
  EXPECT_EQ(id, 8);
}

TEST(Framing, TakesShortAndLongHeadersAndSkipsPadding) {
  const struct {
    int length;
    uint32_t flags;
    int depth;
  } cases[] = {{32, 0, 0}, {36, 0x20, 0}, {44, 0x20, 6}, {128, 0x20, 6}};
  for (const auto& [length, flags, depth] : cases) {
    SCOPED_TRACE(length);
    WirePeer peer;
    Recorder listener(*peer.transport);
    std::string stream = words({length, 10, 1, 2, 5, 0, 14, 3, 0x20, 0x70001, 6});
    stream.resize(length, '?');
    stream += "0123456789??";

    for (const char byte : stream) {
      ASSERT_EQ(listener.serials, Serials{});
      ASSERT_FALSE(peer.transport->hasPendingWork());
      peer.send({&byte, 1});
      ASSERT_TRUE(peer.drained());
    }
    EXPECT_EQ(listener.body, "0123456789");
    EXPECT_EQ(listener.last.flags, flags);
    EXPECT_EQ(listener.last.depth, depth);
    peer.send(Packet{.serial = 6});
    EXPECT_EQ(listener.serials, (Serials{5, 6}));
  }
}

TEST(Framing, AnInvalidLengthClosesTheConnection) {
  const std::pair<int, int> cases[] = {{28, 0}, {30, 0},  {34, 0},          {132, 0},
                                       {-4, 0}, {44, -1}, {44, 0x7FFFFFFF}, {44, 0x7FFFFFD1}};
  for (const auto& [header, body] : cases) {
    SCOPED_TRACE(testing::Message() << header << " + " << body);
    WirePeer peer;
    Recorder listener(*peer.transport);
    peer.offer(Packet{.serial = 2}.bytes() + words({header, body}) + Packet{.serial = 3}.bytes());
    STPStatus status;
    peer.transport->handleRead(&status);
    EXPECT_EQ(describe(status), "1 [handleRead]: remote host sent invalid packet");
    EXPECT_EQ(listener.serials, Serials{2});
    peer.transport->serviceOnce(0, &status);
    EXPECT_EQ(describe(status), "1 [serviceOnce]: not bound and not listening.");
  }

  WirePeer peer;
  peer.send(words({44, 0x7FFFFFD0}));
  EXPECT_TRUE(peer.transport->isConnected());
}

TEST(Framing, AMebibyteOfSmallPacketsArrivesInOrderDespiteNestedPasses) {
  WirePeer peer;
  Recorder listener(*peer.transport);
  std::string stream;
  Serials expected;
  while (stream.size() < 1 << 20) {
    expected.push_back(static_cast<int>(expected.size()) + 2);
    stream += Packet{.serial = expected.back()}.bytes();
  }
  listener.then = [&] {
    if (listener.serials.size() % 5000 == 0) peer.transport->handleRead(nullptr);
  };
  peer.send(stream);
  EXPECT_EQ(listener.serials, expected);
}

TEST(Framing, TheSwitchDecidesWhetherAPassHoldsAReference) {
  for (const bool on : {true, false}) {
    const ScopedValue setting(RefTransportForDeliver.value, on);
    WirePeer peer;
    Recorder listener(*peer.transport);
    int references = 0;
    listener.then = [&] { references = peer.transport->getRefCount(); };
    peer.send(Packet{});
    EXPECT_EQ(references, on ? 2 : 1);
  }
}

TEST(Transport, ClosingResetsSerialsAndBuffers) {
  WirePeer peer;
  const auto enqueue = [&](size_t size) {
    const STPMessagePtr message = STPTransport::createMessage(2, 1, 14, 0, 2);
    message->putText(std::string(size, 'x'));
    return peer.transport->enqueueMessage(message.get());
  };
  enqueue(100000);
  peer.send(Packet{.serial = 7}.reply("unclaimed"));
  peer.transport->close(nullptr);
  EXPECT_EQ(peer.transport->takeReply(7), nullptr);
  EXPECT_EQ(output_capacity(*peer.transport), 32768);
  peer.offer("more");
  EXPECT_FALSE(peer.transport->wantsRead());

  EXPECT_EQ(enqueue(50000), 2);
  EXPECT_FALSE(peer.transport->hasPendingOutput());
  EXPECT_EQ(parse_packets(drain_output(*peer.transport)).at(0).body, std::string(50000, 'x'));
}

TEST(Routing, PacketsWithoutAListenerWaitOrAreDropped) {
  WirePeer peer;
  CapturedMessages messages;
  for (const int type : {4, 5, 6, 14}) peer.send(Packet{.serial = type, .type = type});
  peer.send(Packet{.serial = 7}.reply("late"));
  EXPECT_EQ(messages.take(), "warning: Channels are not supported.\n");
  EXPECT_FALSE(peer.transport->routeQueuedPacket(1, 2, 4));
  EXPECT_TRUE(peer.transport->takeSyncMark(1, 2));
  EXPECT_FALSE(peer.transport->takeSyncMark(1, 2));
  EXPECT_STREQ(peer.transport->takeReply(7)->getBody(), "late");

  Recorder listener(*peer.transport);
  EXPECT_TRUE(peer.transport->routeQueuedPacket(1, 2, 14));
  EXPECT_FALSE(peer.transport->routeQueuedPacket(1, 2, 14));
  EXPECT_EQ(listener.serials, Serials{14});
  EXPECT_TRUE(listener.was_sole);
}

TEST(Routing, ARefusedPacketIsOfferedOnceInEachPassBeforeNewOnes) {
  WirePeer peer;
  Recorder listener(*peer.transport);
  listener.accepts = false;
  peer.send(Packet{.serial = 2});
  EXPECT_TRUE(peer.transport->hasPendingWork());
  peer.send(Packet{.serial = 3});
  listener.accepts = true;
  peer.send(Packet{.serial = 4});
  EXPECT_EQ(listener.serials, (Serials{2, 2, 3, 2, 3, 4}));
  EXPECT_FALSE(peer.transport->hasDelayedPackets());
}

TEST(Routing, OneOfSeveralListenersMayRemoveAnother) {
  WirePeer peer;
  Recorder first(*peer.transport);
  Recorder second(*peer.transport);
  Recorder third(*peer.transport);
  first.accepts = false;
  first.then = [&] { peer.transport->removeResponseListener(&second); };
  peer.send(Packet{});
  EXPECT_EQ(second.serials, Serials{});
  EXPECT_EQ(third.serials, Serials{2});
  EXPECT_FALSE(third.was_sole);
  EXPECT_FALSE(peer.transport->hasDelayedPackets());
}

TEST(Sync, WaitsForTheOppositePacket) {
  STPTransport* ends[2] = {};
  ASSERT_TRUE(STPTransport::createInProcessPair(&ends[0], &ends[1]));
  const auto near = Ref<STPTransport>::adopt(ends[0]);
  const auto far = Ref<STPTransport>::adopt(ends[1]);

  far->sendSync(3, 4);
  TimeoutSTPRetryHandler brief(near.get(), 20);
  STPStatus status;
  near->awaitSync(3, 4, &brief, &status);
  EXPECT_EQ(describe(status), "7 [awaitSync]: reached timeout while waiting to receive sync packet");

  far->awaitSync(4, 3, nullptr, &status);
  EXPECT_EQ(describe(status), "ok");
}

TEST(Depth, AGuardRaisesItOnlyWhileATransportLives) {
  const STPMessageDepthGuard without_transport(true);
  EXPECT_FALSE(STPTransport::isInMessage());
  {
    Ref<STPTransport> transport = make_ref<STPTransport>();
    const STPMessageDepthGuard inactive(false);
    const STPMessageDepthGuard active(true);
    transport.reset();
    EXPECT_EQ(STPTransport::getMessageDepth(), 1);
  }
  EXPECT_EQ(STPTransport::getMessageDepth(), 0);
  expect_child_exit(STPTransport::decrementMessageDepth, 1, "fatal: Decrement with negative message depth! -1\n");
}

}  // namespace
