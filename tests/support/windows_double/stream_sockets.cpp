// Real TCP, but only to this machine: a fuzzer can choose the address.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "shared/stp_transport/transport/sockets.h"

namespace stp_socket {
namespace {

bool call_with_port(decltype(::connect)* call, int socket, uint16_t port) {
  const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(kLoopbackAddress)}};
  return call(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::optional<Endpoint> query_address(decltype(::getsockname)* query, int socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (query(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return std::nullopt;
  return Endpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace

int last_error() {
  switch (errno) {
    case EINTR: return kInterrupted;
    case EAGAIN: return kWouldBlock;
    case EBADF: return kNotASocket;
    case EPIPE:
    case ECONNRESET: return kConnectionReset;
    case ENOTCONN: return kNotConnected;
    case ECONNREFUSED: return kConnectionRefused;
    default: return kInvalidArgument;
  }
}

bool start_library() { return true; }
void stop_library() {}

std::optional<uint32_t> resolve(const char* host) {
  const std::string_view name = host;
  if (name != "127.0.0.1" && name != "localhost") return std::nullopt;
  return kLoopbackAddress;
}

int create() { return ::socket(AF_INET, SOCK_STREAM, 0); }
bool connect(int socket, Endpoint peer) { return call_with_port(::connect, socket, peer.port); }
bool bind(int socket, Endpoint local) { return call_with_port(::bind, socket, local.port); }
bool listen(int socket, int backlog) { return ::listen(socket, backlog) == 0; }
int accept(int socket) { return ::accept(socket, nullptr, nullptr); }
bool shutdown(int socket) { return ::shutdown(socket, SHUT_RDWR) == 0; }
bool close(int socket) { return ::close(socket) == 0; }

void set_non_blocking(int socket) { fcntl(socket, F_SETFL, O_NONBLOCK); }
void set_not_inheritable(int socket) { fcntl(socket, F_SETFD, FD_CLOEXEC); }

void set_reuse_and_no_delay(int socket) {
  const int on = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::optional<Endpoint> local_endpoint(int socket) { return query_address(::getsockname, socket); }
std::optional<Endpoint> peer_endpoint(int socket) { return query_address(::getpeername, socket); }

int send(int socket, const char* bytes, int count) {
  return static_cast<int>(::send(socket, bytes, count, MSG_NOSIGNAL));
}
int receive(int socket, char* bytes, int count) { return static_cast<int>(::recv(socket, bytes, count, 0)); }

std::optional<Readiness> wait(int socket, bool for_writing, int ms) {
  pollfd watched{.fd = socket, .events = static_cast<int16_t>(for_writing ? POLLIN | POLLOUT : POLLIN)};
  if (poll(&watched, 1, ms) < 0) return std::nullopt;
  if (watched.revents & POLLNVAL) {
    errno = EBADF;
    return std::nullopt;
  }
  return Readiness{(watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0, (watched.revents & POLLOUT) != 0};
}

}  // namespace stp_socket
