// The control messages.
#include <gtest/gtest.h>

#include "tests/shared/stp_transport/calculator.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

using Texts = std::vector<std::string>;

constexpr char kName[] = "STP__Calc [2,1]";

// It lacks the tag b and the rows echo and run, and knows others.
std::string peer_tables(int flags = 0) {
  // A tag's id is its place in the list, so a is 1 and sum is 3. Message ids are written in the
  // rows and need be neither dense nor in order.
  return "name:client vstamp:\"7\" flags:" + std::to_string(flags) +
         " tags:(0x5 )[ _x a aa sum zz  ] msgs:(0x4 )[ { id:0x9 name:abs flags:0x2  } { id:0x5 name:add flags:0x1  } "
         "{ id:0x0 name:poke flags:0x102  } { id:0x6 name:quit flags:0x1  }  ] ";
}

// The ids in use below are 1 for the tables, 2 for the schemas and 3 for synchronize; the schema
// request passes flags of 1 because it wants a reply.
Packet control(int id, std::string body = "", uint32_t flags = 2) {
  return {.type = 12, .id = id, .flags = flags, .body = std::move(body)};
}

struct Unnegotiated {
  WirePeer peer;
  Ref<Calculator> endpoint = make_ref<Calculator>(peer.transport.get());
};

class Negotiation : public testing::Test, protected Unnegotiated {
 protected:
  // Starts as an error, so an expected "ok" proves that success overwrites it.
  STPStatus status{"stale", STP_ERR_IO};
};

TEST_IN_CHILD(FirstNegotiation, SendsTheTablesAndWaitsForThePeers) {
  auto [peer, endpoint] = Unnegotiated();
  FakeHostLog host;
  // The answer is waiting before the call, so negotiate can send, read and finish without a retry
  // handler.
  peer.offer(control(1, peer_tables()).bytes());
  STPStatus status;
  endpoint->negotiate(nullptr, &status);
  EXPECT_EQ(describe(status), "ok");
  EXPECT_TRUE(endpoint->isNegotiated());
  EXPECT_EQ(peer.wakes, 1);
  EXPECT_EQ(peer.takeBytes(), (Packet{2, 1, 2, 0, 12, 1, 2, 1, 1,
                                      "name:server vstamp:\"1\" flags:0x0 tags:(0x3 )[ a b sum  ] msgs:(0x4 )[ "
                                      "{ id:0x0 name:add flags:0x1  } { id:0x1 name:echo flags:0x1  } "
                                      "{ id:0x2 name:poke flags:0x12  } { id:0x3 name:run flags:0x1  }  ] "}
                                   .bytes()));
  EXPECT_EQ(host.texts(kName), Texts{"RECV: CTL_MID_NEGOTIATE from service Calc. localRN: 0x2, remoteRN: 0x1: "
                                     "name: \"client\", vstamp: \"7\", flags: 0"});
}

TEST_F(Negotiation, EachSideWritesItsOwnTagsAndTheReceiversIds) {
  peer.send(control(1, peer_tables()));
  // Maps our tag numbers to the peer's: a is 0 here and 1 there, b is absent there and gives -1,
  // and sum goes from 2 to 3.
  EXPECT_EQ(std::vector(endpoint->getTagMap(), endpoint->getTagMap() + 3), (std::vector{1, -1, 3}));
  EXPECT_EQ(endpoint->findSendEntry("run")->id, -1);
  EXPECT_EQ(endpoint->findSendEntry("abs")->id, 9);
  EXPECT_EQ(endpoint->findSendEntryN("quite", 4)->id, 6);
  EXPECT_EQ(endpoint->findSendEntry("qui"), nullptr);

  FakeHostLog host;
  peer.on_request = [&](const Packet& request) {
    // The peer writes its own tag numbers. Its tag 2 holds 99 and must not be taken for our sum,
    // which is 2 on this side; its tag 3 holds the 5 that add returns.
    peer.send(request.reply(from_hex("24020000 63000000 24030000 05000000")));
  };
  EXPECT_EQ(endpoint->add(2, 3, nullptr, STP_TYPE_BINARY), 5U);
  const Packet sent = peer.takePackets().at(0);
  // The id is the peer's for add, but the body numbers a and b as 0 and 1, our own tags, and b is
  // sent although the peer lacks it.
  EXPECT_EQ(sent.id, 5);
  EXPECT_EQ(sent.body, from_hex("24000000 02000000 24010000 03"));
  EXPECT_EQ(host.scopes(), Texts{"Calc[2,1]::send_add"});

  // The peer's row flags ask for silence.
  host.clear();
  endpoint->poke();
  EXPECT_EQ(peer.takePackets().at(0).id, 0);
  EXPECT_EQ(host.texts(kName), Texts{});
}

TEST_F(Negotiation, AMessageThatThePeerLacksIsSentOnlyIfItTakesAny) {
  peer.send(control(1, peer_tables(0)));
  endpoint->echo({});
  EXPECT_EQ(describe(endpoint->status), "8 [send]: sending a message the other side does not support");

  // New tables replace the old ones on a live endpoint. With 1 in their flags, echo goes out under
  // id -1, since the peer has no id for it.
  peer.send(control(1, peer_tables(1)));
  peer.on_request = [&](const Packet& request) { peer.send(request.reply("")); };
  endpoint->echo({});
  EXPECT_EQ(peer.takePackets().at(0).id, -1);
}

TEST_F(Negotiation, AnyBodyEndsIt) {
  const std::string good = peer_tables();
  // Cuts the tables at each length, 0 included. Each cut needs a fresh endpoint, as one that is
  // already negotiated would prove nothing.
  for (size_t length = 0; length < good.size(); ++length) {
    const auto fresh = make_ref<Calculator>(peer.transport.get());
    fresh->receiveNegotiate(control(1, good.substr(0, length)).message().get());
    ASSERT_TRUE(fresh->isNegotiated());
  }
  // The counts do not fit what follows and some rows lack an id. Reading still goes on past the
  // stray x, and add without an id becomes -1.
  peer.send(control(1, "tags:(-1)[ zz zzz ] msgs:(0x7fffffff )[ { name:zz } { name:zzz id:1 } x { name:add } ]"));
  EXPECT_EQ(endpoint->findSendEntry("add")->id, -1);
  EXPECT_NE(endpoint->findSendEntry("zzz"), nullptr);
}

TEST_F(Negotiation, ThePeersTablesMayArriveBeforeTheEndpoint) {
  endpoint.reset();
  peer.send(control(1, peer_tables()));
  endpoint = make_ref<Calculator>(peer.transport.get());
  // A single step would fail the test, so the tables must come from what the transport kept while
  // no endpoint was attached.
  SteppingHandler impatient(0, [] { FAIL(); });
  endpoint->awaitTags(&impatient, &status);
  EXPECT_EQ(describe(status), "ok");
  EXPECT_STREQ(endpoint->getPeerName(), "client");
}

TEST_F(Negotiation, SaysWhyItFails) {
  SteppingHandler impatient(2, [] {});
  endpoint->negotiate(&impatient, &status);
  EXPECT_EQ(describe(status), "7 awaitNegotiate: timed out waiting for reply.");

  peer.offer(words({1, 1}));
  endpoint->negotiate(nullptr, &status);
  EXPECT_EQ(describe(status), "1 [handleRead]: remote host sent invalid packet");

  // The failures go from the late stage to the early one: with just receiving down, the send
  // raises no error and awaitTags fails; with sending down too, sendNegotiate fails first.
  endpoint->markReceiveDown();
  endpoint->negotiate(nullptr, &status);
  EXPECT_EQ(describe(status), "1 [awaitTags]: virtual connection is down");
  endpoint->markSendDown();
  endpoint->negotiate(nullptr, &status);
  EXPECT_EQ(describe(status), "1 [sendNegotiate]: virtual connection is down");

  endpoint->attach(nullptr, 0, 0, 0);
  endpoint->negotiate(nullptr, &status);
  EXPECT_EQ(describe(status), "3 [sendNegotiate]: cannot send with NULL transport");
  endpoint->awaitTags(nullptr, &status);
  EXPECT_EQ(describe(status), "3 [awaitTags]: cannot receive tags on NULL transport");
  EXPECT_EQ(endpoint->getBusyCount(), 0);
}

TEST_F(Negotiation, SchemasAreServedAndFetched) {
  peer.send(control(2, "", 1));
  EXPECT_EQ(peer.takePackets().at(0).body,
            "msgs:(0x4 )[ { name:add fmt:\"a:%num% b:%num% | sum:%num% \"  } "
            "{ name:echo fmt:\"data:[%num%] | data:[%num%] \"  } { name:poke fmt:\"\"  } { name:run fmt:\"\"  }  ] ");

  peer.send(control(1, peer_tables()));
  // The rows being filled come from the tables sent just before. zz is not among them, and quit
  // arrives without a format and gets an empty one.
  peer.on_request = [&](const Packet& request) {
    peer.send(
        request.reply(R"(msgs:(4)[ { name:abs fmt:"x " } { name:add fmt:"y " } { name:quit } { name:zz fmt:"z" } ])"));
  };
  endpoint->requestInterface(nullptr, &status);
  EXPECT_EQ(describe(status), "ok");
  EXPECT_TRUE(endpoint->hasPeerInterface());
  EXPECT_STREQ(endpoint->findSendEntry("abs")->fmt, "x ");
  EXPECT_STREQ(endpoint->findSendEntry("add")->fmt, "y ");
  EXPECT_STREQ(endpoint->findSendEntry("quit")->fmt, "");
}

TEST_F(Negotiation, OneSynchronizeConsumesThePeersHoweverMany) {
  endpoint->applyIdentityNegotiation();
  CapturedMessages messages;
  // Both arrive together and the first call uses up both, with one warning, so the second call
  // below has nothing left and times out.
  peer.offer(control(3).bytes() + control(3).bytes());
  endpoint->synchronize(nullptr, &status);
  EXPECT_EQ(describe(status), "ok");
  EXPECT_EQ(messages.take(), "warning: Received synchronize when we already have a pending unhandled synchronize.\n");
  const Packet sent = parse_packets(drain_output(*peer.transport)).at(0);
  EXPECT_EQ(std::tuple(sent.type, sent.id, sent.flags), std::tuple(12, 3, 2U));

  TimeoutSTPRetryHandler brief(peer.transport.get(), 20);
  endpoint->synchronize(&brief, &status);
  EXPECT_EQ(describe(status), "7 awaitNegotiate: timed out waiting for reply.");
}

}  // namespace
