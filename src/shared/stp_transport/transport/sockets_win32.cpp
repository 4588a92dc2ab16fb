#include <winsock2.h>
#include <windows.h>

#include <cstring>

#include "shared/stp_transport/transport/sockets.h"

namespace stp_socket {
namespace {

// Socket handles fit in 32 bits, and -1 widens to INVALID_SOCKET.
SOCKET widen(int socket) { return static_cast<SOCKET>(intptr_t{socket}); }
int narrow(SOCKET socket) { return static_cast<int>(socket); }

bool call_with_address(decltype(::bind)* call, int socket, Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(endpoint.address);
  address.sin_port = htons(endpoint.port);
  return call(widen(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::optional<Endpoint> query_address(decltype(::getsockname)* query, int socket) {
  sockaddr_in address{};
  int size = sizeof address;
  if (query(widen(socket), reinterpret_cast<sockaddr*>(&address), &size) != 0) return std::nullopt;
  return Endpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

void switch_on(int socket, int level, int option) {
  const BOOL on = TRUE;
  setsockopt(widen(socket), level, option, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

int last_error() { return WSAGetLastError(); }

bool start_library() {
  WSADATA data{};
  return WSAStartup(MAKEWORD(1, 0), &data) == 0;
}

void stop_library() { WSACleanup(); }

std::optional<uint32_t> resolve(const char* host) {
  uint32_t address = inet_addr(host);
  if (address == INADDR_NONE) {
    const hostent* entry = gethostbyname(host);
    if (!entry || !entry->h_addr_list[0]) return std::nullopt;
    std::memcpy(&address, entry->h_addr_list[0], sizeof address);
  }
  return ntohl(address);
}

int create() { return narrow(::socket(AF_INET, SOCK_STREAM, 0)); }
bool connect(int socket, Endpoint peer) { return call_with_address(::connect, socket, peer); }
bool bind(int socket, Endpoint local) { return call_with_address(::bind, socket, local); }
bool listen(int socket, int backlog) { return ::listen(widen(socket), backlog) == 0; }
int accept(int socket) { return narrow(::accept(widen(socket), nullptr, nullptr)); }
bool shutdown(int socket) { return ::shutdown(widen(socket), SD_BOTH) == 0; }
bool close(int socket) { return closesocket(widen(socket)) == 0; }

void set_non_blocking(int socket) {
  u_long on = 1;
  ioctlsocket(widen(socket), FIONBIO, &on);
}

void set_not_inheritable(int socket) {
  SetHandleInformation(reinterpret_cast<HANDLE>(widen(socket)), HANDLE_FLAG_INHERIT, 0);
}

void set_reuse_and_no_delay(int socket) {
  switch_on(socket, SOL_SOCKET, SO_REUSEADDR);
  switch_on(socket, IPPROTO_TCP, TCP_NODELAY);
}

std::optional<Endpoint> local_endpoint(int socket) { return query_address(::getsockname, socket); }
std::optional<Endpoint> peer_endpoint(int socket) { return query_address(::getpeername, socket); }

int send(int socket, const char* bytes, int count) { return ::send(widen(socket), bytes, count, 0); }
int receive(int socket, char* bytes, int count) { return ::recv(widen(socket), bytes, count, 0); }

std::optional<Readiness> wait(int socket, bool for_writing, int ms) {
  fd_set readable{1, {widen(socket)}};
  fd_set writable{for_writing ? 1U : 0U, {widen(socket)}};
  timeval timeout{ms / 1000, ms % 1000 * 1000};
  const int ready = select(0, &readable, &writable, nullptr, &timeout);
  if (ready < 0) return std::nullopt;
  return Readiness{ready > 0 && readable.fd_count > 0, ready > 0 && writable.fd_count > 0};
}

}  // namespace stp_socket
