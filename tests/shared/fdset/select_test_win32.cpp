#include <winsock2.h>

#include <array>
#include <chrono>

#include <gtest/gtest.h>

#include "shared/fdset/fdset.h"
#include "shared/indgensys/scheduling.h"

namespace {

using namespace std::chrono_literals;

// A loopback datagram socket that is connected to itself.
class Socket {
 public:
  Socket() {
    WSADATA started{};
    WSAStartup(MAKEWORD(2, 2), &started);
    socket_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{.sin_family = AF_INET};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* name = reinterpret_cast<sockaddr*>(&address);
    int size = sizeof(address);
    EXPECT_TRUE(bind(socket_, name, size) == 0 && getsockname(socket_, name, &size) == 0 &&
                connect(socket_, name, size) == 0);
  }
  Socket(const Socket&) = delete;
  ~Socket() { closesocket(socket_); }

  void makeReadable() const { EXPECT_EQ(send(socket_, "x", 1, 0), 1); }
  operator SOCKET() const { return socket_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

constinit gen_fdset set;

TEST(Select, ReadinessIsFoundBeyondThePlatformsSetSizeAndThenForgotten) {
  const std::array<Socket, 65> sockets;
  sockets[64].makeReadable();
  gen_fdset_clear(&set);
  for (const Socket& socket : sockets) gen_fdset_add(socket, &set, kFdRead | kFdException);
  ASSERT_EQ(gen_fdset_select(&set, nullptr), 1);
  for (const Socket& socket : sockets) EXPECT_EQ(gen_fdset_isready(socket, &set, 7), socket == sockets[64] ? 1U : 0U);

  gen_fdset_clear(&set);
  gen_fdset_add(sockets[64], &set, kFdRead | kFdWrite);
  ASSERT_EQ(gen_fdset_select(&set, nullptr), 2);
  EXPECT_EQ(gen_fdset_isready(sockets[64], &set, 7), 3U);
  EXPECT_EQ(gen_fdset_isready(sockets[64], &set, kFdWrite), 2U);

  const SelectTimeout brief{0, 1000};
  gen_fdset_clear(&set);
  gen_fdset_add(sockets[0], &set, kFdRead);
  EXPECT_EQ(gen_fdset_select(&set, &brief), 0);
  EXPECT_EQ(gen_fdset_isready(sockets[0], &set, 7), 0U);
  EXPECT_EQ(gen_fdset_isready(sockets[64], &set, 7), 0U);
}

TEST(Select, AnErrorRecordsNoReadiness) {
  const SOCKET closed = Socket();
  gen_fdset_clear(&set);
  gen_fdset_add(closed, &set, kFdRead);
  EXPECT_LT(gen_fdset_select(&set, nullptr), 0);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(gen_fdset_isready(closed, &set, 7), 0U);
}

TEST(Select, AnEmptySetSleeps) {
  const SelectTimeout timeout = SelectTimeout::fromMilliseconds(1100);
  const auto start = std::chrono::steady_clock::now();
  gen_fdset_clear(&set);
  EXPECT_EQ(gen_fdset_select(&set, &timeout), 0);
  EXPECT_GT(std::chrono::steady_clock::now() - start, 1050ms);
}

TEST(Select, WaitingForReadabilityGivesTheTimeSpent) {
  const Socket socket;
  const std::array<int32_t, 2> descriptors{-1, static_cast<int32_t>(socket)};
  EXPECT_EQ(gen_waitreadable(20, 1, descriptors.data()), 20);
  EXPECT_EQ(gen_waitreadable(20, 2, descriptors.data()), 20);
  socket.makeReadable();
  const int spent = gen_waitreadable(60'000, 2, descriptors.data());
  EXPECT_TRUE(spent >= 1 && spent < 60'000) << spent;
}

}  // namespace
