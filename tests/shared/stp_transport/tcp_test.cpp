/*
 * Drives transports over real loopback sockets with both ends in one thread, so a call that has to
 * wait gets a handler that services the transports meanwhile. Tcp holds a client and a server that
 * connect() joins, and its tests cover exchanges, refused calls, listening, resets and blocked
 * sends. Forwarding builds on it: raw bytes go into the client's socket, and the server relays
 * them to a target whose output buffer the test watches directly. Each fixture test ends with a
 * check that the message depth is back at zero.
 */
#include <gtest/gtest.h>

#include "shared/stp_transport/transport/socket_errors.h"
#include "shared/stp_transport/transport/sockets.h"
#include "tests/shared/stp_transport/calculator.h"
#include "tests/support/fake_host_log.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int kPatience = 20000;  // Steps of a millisecond or so.

// More than the system buffers for a peer that does not read.
constexpr size_t kFlood = 48 << 20;

// The body gets its size by moving the write position to 44 + body_size, and its bytes are not
// filled in. Use it where just the length matters.
STPMessagePtr message_of(size_t body_size, uint32_t flags = STP_FLAG_ONE_WAY) {
  STPMessagePtr message = STPTransport::createMessage(1, 2, 14, Calculator::kPoke, flags);
  message->seekWrite(static_cast<int>(44 + body_size));
  return message;
}

// The system completes a connection as soon as the port listens, so this works even if nobody
// accepts the visitor.
bool is_open(int port) {
  const auto visitor = make_ref<STPTransport>();
  visitor->connect("127.0.0.1", port, nullptr);
  return visitor->isConnected();
}

class Tcp : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(STPTransport::getMessageDepth(), 0); }

  int openPort() { return STPTransport::getAnyPortListenSocket(&port, &status, true); }

  void connect() {
    // The client may connect before the server accepts because the socket already listens and the
    // system queues the connection. listenOnFD then finds it waiting and needs no retry handler.
    const int listen_socket = openPort();
    client->connect("127.0.0.1", port, &status);
    ASSERT_EQ(describe(status), "ok");
    server->listenOnFD(listen_socket, true, nullptr, &status);
    ASSERT_EQ(describe(status), "ok");
  }

  // The server goes away with input unread, which resets the connection, and the client can tell.
  void resetByServer() {
    client->enqueueAndFlush(message_of(0).get(), 1, nullptr);
    // Both waits matter. Without this one the server could close before the input arrives, which
    // would be an orderly end; without the one on the client, its next write could still succeed
    // because the reset has not come in yet.
    stp_socket::wait(server->getSocket(), false, 10000);
    server->setCloseWithoutShutdown();
    server->close(nullptr);
    stp_socket::wait(client->getSocket(), false, 10000);
  }

  Ref<STPTransport> client = make_ref<STPTransport>();
  Ref<STPTransport> server = make_ref<STPTransport>();
  int port = 0;
  STPStatus status;
};

TEST_F(Tcp, TwoEndpointsNegotiateAndExchangeAMebibyte) {
  connect();
  const auto near = make_ref<Calculator>(client.get(), 1, 2);
  const auto far = make_ref<Calculator>(server.get(), 2, 1);
  near->request_flags = STP_FLAG_REPLY_WANTED;
  UTSplaySet<STPTransport*> both;
  both.insert(client.get());
  both.insert(server.get());
  SteppingHandler pump(kPatience, [&] { STPTransport::serviceFirst(1, both, nullptr); });

  FakeHostLog host;
  // The far tables are sent ahead, so near's negotiate needs just the pump to bring them over and
  // to carry its own tables back.
  far->sendNegotiate(false, nullptr, nullptr);
  near->negotiate(&pump, &status);
  ASSERT_EQ(describe(status), "ok");
  EXPECT_EQ(near->add(40, 2, &pump, STP_TYPE_BINARY), 42U);
  const std::vector<uint8_t> data = sample_bytes(1 << 20);
  EXPECT_TRUE(near->echo(data, &pump) == data);

  client->close(nullptr);
  // A closed member makes serviceFirst fail although the server is still usable. Once it is
  // erased, the server is serviced and reads the end of the stream.
  STPTransport::serviceFirst(0, both, &status);
  EXPECT_EQ(describe(status), "1 [serviceFirst]: not bound and not listening.");
  both.erase(client.get());
  STPTransport::serviceFirst(10000, both, &status);
  EXPECT_EQ(describe(status), "5 [handleRead]: peer has closed connection");
}

TEST_F(Tcp, CallsThatDoNotFitTheStateAreRefused) {
  // Makes four calls in a row on one transport. The -1 descriptors are no obstacle, because the
  // state is checked first, and a refusal must leave the state as it was for the next call.
  const auto refusals = [&](STPTransport& transport) {
    Texts texts;
    const auto note = [&] { texts.push_back(describe(status)); };
    transport.connect("127.0.0.1", port, &status), note();
    transport.listen(0, nullptr, &status), note();
    transport.listenOnFD(-1, false, nullptr, &status), note();
    transport.bindFD(-1, &status), note();
    return texts;
  };
  EXPECT_FALSE(server->tryAccept(true, &status));
  EXPECT_EQ(describe(status), "3 [tryAccept]: Not listening as server");

  server->startListenOnFD(openPort(), nullptr);
  EXPECT_EQ(refusals(*server),
            (Texts{"3 [connect]: Already listening as server", "3 [listen]: Already listening as server",
                   "3 [startListenOnFD]: Already listening as server", "3 [bindFD]: Already listening"}));
  client->connect("127.0.0.1", port, nullptr);
  EXPECT_EQ(refusals(*client), (Texts{"3 [connect]: Already connected", "3 [listen]: Already connected",
                                      "3 [startListenOnFD]: Already connected", "3 [bindFD]: Already bound"}));
  EXPECT_FALSE(client->tryAccept(true, &status));
  EXPECT_EQ(describe(status), "3 [tryAccept]: Already connected");
}

TEST_F(Tcp, AListenerThatEndsClosesItsPortUnlessToldToKeepIt) {
  for (const bool close_it : {false, true}) {
    Ref<STPTransport> listener = make_ref<STPTransport>();
    const int listen_socket = openPort();
    SteppingHandler brief(2, [&] { listener->serviceOnce(1, nullptr); });
    listener->listenOnFD(listen_socket, close_it, &brief, &status);
    EXPECT_EQ(describe(status), "7 [listenOnFD]: timed out waiting for client");
    // Closing does not end listening; that takes the destruction of the transport, after which the
    // port is tested. With close_it false the socket still belongs to the test, which has to close
    // it itself.
    listener->close(nullptr);
    EXPECT_TRUE(listener->isListening());

    listener.reset();
    EXPECT_EQ(is_open(port), !close_it);
    if (!close_it) STPTransport::closeListenSocket(listen_socket, nullptr);
  }
  client->connect("127.0.0.1", port, &status);
  EXPECT_EQ(describe(status), "1 [ConnectToServer]: connection refused");
  EXPECT_TRUE(client->isDead());
}

TEST_F(Tcp, AFailedAcceptEndsListeningAndClosesThePort) {
  const int listen_socket = openPort();
  // Nobody connects in this test, so the accept has to return at once with a failure instead of
  // blocking the thread.
  stp_socket::set_non_blocking(listen_socket);
  server->startListenOnFD(listen_socket, nullptr);
  EXPECT_FALSE(server->tryAccept(true, &status));
  EXPECT_TRUE(server->isListening());

  // Forces an accept with no client waiting. The failure is kept and comes out of the next
  // tryAccept, whereas the earlier tryAccept found nothing and left the listener as it was.
  server->handleRead(nullptr);
  EXPECT_FALSE(server->tryAccept(true, &status));
  EXPECT_EQ(describe(status), "1 [acceptClient]: Could not accept");
  EXPECT_TRUE(server->isDead());
  EXPECT_FALSE(is_open(port));
}

TEST_F(Tcp, KnowsItsAddressesWhileConnected) {
  connect();
  EXPECT_STREQ(server->getPeerAddress(true), "127.0.0.1");
  EXPECT_STREQ(server->getLocalAddress(false), "127.0.0.1");
  EXPECT_STRNE(server->getPeerHostAddress(true), nullptr);
  server->close(nullptr);
  EXPECT_EQ(server->getPeerHostAddress(true), nullptr);
}

TEST_F(Tcp, AServiceStepEndsWithTheFramingPassThatClosedTheConnection) {
  // Holds the first packet back, and closes the connection when it is offered again.
  struct Closer final : ResponseListener {
    // The first offer returns false, which keeps the packet queued as pending work. The second
    // closes the transport from inside the delivery and then accepts the packet.
    bool deliver(STPMessage* /*message*/, bool /*sole*/) override {
      if (offers++ > 0) transport->close(nullptr);
      return offers > 1;
    }
    const char* getGroupName() override { return ""; }
    const char* getMessageName(STPMessage* /*message*/) override { return ""; }

    STPTransport* transport = nullptr;
    int offers = 0;
  } closer;

  connect();
  closer.transport = server.get();
  server->addResponseListener(1, 2, &closer, 14);
  client->enqueueAndFlush(message_of(0).get(), 1, nullptr);
  server->serviceOnce(10000, nullptr);
  ASSERT_TRUE(server->hasPendingWork());

  // The step has to stop after the delivery that closed the transport. Going on to the socket
  // would put an error into status, so "ok" together with a dead transport is the proof.
  server->serviceOnce(10000, &status);
  EXPECT_EQ(describe(status), "ok");
  EXPECT_EQ(closer.offers, 2);
  EXPECT_TRUE(server->isDead());
}

TEST_F(Tcp, APeerThatClosesEndsTheWait) {
  connect();
  const int serial = client->sendMessage(message_of(0, STP_FLAG_REPLY_WANTED).get(), nullptr, nullptr);
  // The server reads the request before it closes, so the client sees an orderly end with code 5
  // and not a reset.
  server->serviceOnce(10000, nullptr);
  server->close(nullptr);
  EXPECT_EQ(client->awaitResponse(serial, nullptr, nullptr, &status), nullptr);
  EXPECT_EQ(describe(status), "5 [handleRead]: peer has closed connection");
}

TEST_F(Tcp, ABlockedSendDeliversNothingAndFailsOnTimeOutOrReset) {
  connect();
  const auto near = make_ref<Calculator>(client.get(), 2, 1);
  // This poke reaches the client before the send begins. While the send is blocked, the handler
  // services the client, yet near must not be served until the call has returned.
  server->enqueueAndFlush(message_of(0).get(), 1, nullptr);
  stp_socket::wait(client->getSocket(), false, 10000);

  SteppingHandler brief(3, [&] { client->serviceOnce(1, nullptr); });
  EXPECT_EQ(client->sendMessage(message_of(kFlood, STP_FLAG_REPLY_WANTED).get(), &brief, &status), 0);
  EXPECT_EQ(describe(status), "7 [sendMessage]: reached timeout while waiting to send message");
  EXPECT_EQ(near->served, Texts{});
  client->serviceOnce(10000, nullptr);
  EXPECT_EQ(near->served, Texts{"poke 2"});

  server->setCloseWithoutShutdown();
  // Output is still queued, so even an empty message has to wait, and the server closes during
  // that wait. It has unread input, which turns the close into a reset.
  SteppingHandler resetting(kPatience, [&] {
    server->close(nullptr);
    client->serviceOnce(1, nullptr);
  });
  EXPECT_EQ(client->sendMessage(message_of(0, STP_FLAG_REPLY_WANTED).get(), &resetting, &status), 0);
  EXPECT_EQ(status.code, STP_ERR_IO) << status.message;
  EXPECT_TRUE(client->isDead());
}

TEST_F(Tcp, AnEarlierErrorDoesNotFailASendThatMustWait) {
  connect();
  client->enqueueMessage(message_of(kFlood).get());
  // The server reads nothing, so these writes fill the system's buffers and leave output behind;
  // the send below then cannot finish at once.
  for (int i = 0; i < 48; ++i) client->handleWrite(nullptr);
  // Is refused because the client is already bound, and leaves an old error on a connection that
  // still works. The waiting send must not mistake it for its own failure.
  client->bindFD(-1, nullptr);

  SteppingHandler pump(kPatience, [&] {
    server->serviceOnce(0, nullptr);
    client->serviceOnce(1, nullptr);
  });
  EXPECT_EQ(client->sendMessage(message_of(0).get(), &pump, &status), 3);
  EXPECT_EQ(describe(status), "ok");
  // This is 4 MiB plus 128 bytes: the buffer must not stay as large as the 48 MiB flood.
  EXPECT_EQ(output_capacity(*client), 4194432);
}

TEST_F(Tcp, LostOutputIsNeverReportedAsSent) {
  const auto near = make_ref<Calculator>(client.get());
  near->applyIdentityNegotiation();
  // Each entry writes to a connection that has just been reset. The 70000 bytes already fail
  // inside enqueueMessage, which returns 0, while the small messages are queued first and fail in
  // the service step.
  const std::function<void()> ways_to_write[] = {
      [&] { EXPECT_EQ(client->enqueueMessage(message_of(70000).get()), 0); },
      [&] {
        client->enqueueMessage(message_of(0).get());
        client->serviceOnce(10000, nullptr);
      },
      [&] {
        client->enqueueMessage(message_of(0).get());
        UTSplaySet<STPTransport*> alone;
        alone.insert(client.get());
        STPTransport::serviceFirst(10000, alone, &status);
        EXPECT_EQ(status.code, STP_ERR_IO) << status.message;
      },
      [&] { near->requestInterface(nullptr, nullptr); },
      [&] {
        FakeHostLog host;
        near->add(1, 2);
        EXPECT_EQ(host.texts("STP__Calc [2,1]").back(), "\tFAILED TO SEND: add, transport indicates error");
      },
  };
  for (const auto& write : ways_to_write) {
    // The same two transports are joined again on each turn after the last one left them dead, and
    // near stays attached to the client throughout.
    connect();
    resetByServer();
    write();
    EXPECT_EQ(client->getStatus()->code, STP_ERR_IO) << client->getStatus()->message;
    ASSERT_TRUE(client->isDead());
  }
}

// Codes without a text of their own get a general one, as 10061 does for a write and 1 for a read.
TEST(SocketErrors, HaveTheirTexts) {
  EXPECT_STREQ(stp_write_error_text(10054), "[handleWrite]: Virtual circuit reset");
  EXPECT_STREQ(stp_write_error_text(10061), "[handleWrite]: write failed");
  EXPECT_STREQ(stp_read_error_text(10004), "[handleRead] read failed, closing connection, caused by: Call cancelled");
  EXPECT_STREQ(stp_read_error_text(1), "[handleRead] read failed, closing connection, caused by: Unknown error type");
  EXPECT_STREQ(stp_connect_error_text(10060), "[ConnectToServer]: connection failed");
}

// The server relays what is addressed to route 9 into a transport whose output the test takes by hand.
class Forwarding : public Tcp, STPForwardingResolver {
 protected:
  // This is 10 MiB. Exactly that much pending output changes nothing: a source that reads goes on
  // reading, and a blocked one stays blocked until the amount is lower.
  static constexpr int kBacklog = 10485760;

  void SetUp() override {
    connect();
    server->setForwardingResolver(this);
    int* capacity = nullptr;
    char** buf = nullptr;
    // Hands out the addresses of the target's live counters, so *pending follows each relay and
    // can be set by a test. The pointers end with the target.
    target.transport->getOutputBuffer(&start, &pending, &capacity, &buf);
  }

  STPTransport* findTransport(int receiver) override { return receiver == 9 ? target.transport.get() : nullptr; }

  // Sends and services in turn because the socket cannot hold 10 MiB unless the server reads. A
  // short send drops just the part that went out, and a failed one drops nothing and is tried
  // again. The pending count must hit the expected value exactly, or the steps run out.
  void relay(std::string_view bytes, int expected_pending) {
    for (int step = 0; *pending != expected_pending; ++step) {
      ASSERT_LT(step, kPatience);
      const int sent = stp_socket::send(client->getSocket(), bytes.data(), static_cast<int>(bytes.size()));
      bytes.remove_prefix(std::max(sent, 0));
      server->serviceOnce(1, nullptr);
    }
  }

  void backUp() {
    // An empty packet takes 48 bytes, so this body brings the target to exactly 10485760. The next
    // empty packet goes beyond that and stops the reading.
    relay(Packet{.to = 9, .body = std::string(kBacklog - 48, 'x')}.bytes(), kBacklog);
    EXPECT_TRUE(server->wantsRead());
    relay(Packet{.to = 9}.bytes(), kBacklog + 48);
    EXPECT_FALSE(server->wantsRead());
  }

  WirePeer target;
  int* start = nullptr;
  int* pending = nullptr;
};

TEST_F(Forwarding, ClaimedPacketsPassUnchanged) {
  const std::string odd = words({32, 2, 1, 9, 77, 0, 14, 0}) + std::string("ab\0\0", 4);
  // The packet to 2 stays with the server and adds nothing to the target, so the pending count is
  // just the 32 header bytes and 4 body bytes of the odd one.
  relay(Packet{.to = 2}.bytes() + odd, 36);
  EXPECT_EQ(drain_output(*target.transport), odd);
  EXPECT_TRUE(server->routeQueuedPacket(1, 2, 14));
  EXPECT_FALSE(server->routeQueuedPacket(1, 9, 14));
}

TEST_F(Forwarding, ABacklogBlocksTheSourceUntilItIsBelowTheLimit) {
  backUp();
  for (const int left : {kBacklog, kBacklog - 1}) {
    *pending = left;
    // Setting the count changes nothing by itself; the write step makes the target look at it
    // again and release the source.
    target.transport->handleWrite(nullptr);
    EXPECT_EQ(server->wantsRead(), left < kBacklog);
  }
}

TEST_F(Forwarding, ClosingTheTargetLiftsTheBlock) {
  backUp();
  target.transport->close(nullptr);
  EXPECT_TRUE(server->wantsRead());
}

TEST_F(Forwarding, ABlockedSourceMayEndFirst) {
  backUp();
  // The blocked source goes first, so the target must not reach for it when it is destroyed in
  // turn.
  server.reset();
  target.transport.reset();
}

}  // namespace
