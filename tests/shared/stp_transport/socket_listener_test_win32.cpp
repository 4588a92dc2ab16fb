/*
 * Joins two transports over loopback and gives each a socket listener, so that the global event
 * loop moves the bytes while the test merely turns that loop as it waits. The endpoints swap
 * tables and echo a mebibyte before the client closes.
 */
#include <gtest/gtest.h>

#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "shared/stp_transport/stp_socket_listener.h"
#include "tests/shared/stp_transport/calculator.h"

namespace {

TEST(SocketListener, TheEventLoopAloneCarriesAnExchangeAndNoticesItsEnd) {
  IdleNotifier& loop = *IdleNotifier::getGlobalNotifier();
  const int listeners_before = loop.countListeners();
  const auto client = make_ref<STPTransport>();
  const auto server = make_ref<STPTransport>();
  int port = 0;
  const int listen_socket = STPTransport::getAnyPortListenSocket(&port, nullptr, true);
  client->connect("127.0.0.1", port, nullptr);
  server->listenOnFD(listen_socket, true, nullptr, nullptr);

  const STPSocketListener near_listener(client.get());
  const STPSocketListener far_listener(server.get());
  const auto near = make_ref<Calculator>(client.get(), 1, 2);
  const auto far = make_ref<Calculator>(server.get(), 2, 1);
  near->request_flags = STP_FLAG_REPLY_WANTED;
  SteppingHandler pump(2000, [&] { loop.notifySocketActivity(10, true, false); });
  far->sendNegotiate(false, nullptr, nullptr);
  near->negotiate(&pump, nullptr);
  const std::vector<uint8_t> data = sample_bytes(1 << 20);
  EXPECT_TRUE(near->echo(data, &pump) == data);

  // Closing one end must remove both listeners: the client's own, and the server's once the loop
  // has noticed the end of the stream. The count is compared with the one at the start, not with
  // zero.
  client->close(nullptr);
  while (loop.countListeners() > listeners_before && pump.retryOp()) pump.waitForRetry();
  EXPECT_EQ(loop.countListeners(), listeners_before);
  EXPECT_TRUE(server->isDead());
}

}  // namespace
