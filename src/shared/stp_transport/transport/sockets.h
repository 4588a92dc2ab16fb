// The calls into Windows Sockets that the transport needs, for IPv4 stream sockets.
//
// A failure gives false, nullopt or -1; last_error() says why until the next call. Addresses and ports are in host
// order.
#pragma once

#include <cstdint>
#include <optional>

namespace stp_socket {

constexpr uint32_t kAnyAddress = 0;
constexpr uint32_t kLoopbackAddress = 0x7F000001;

struct Endpoint {
  uint32_t address = kAnyAddress;
  uint16_t port = 0;
};

struct Readiness {
  bool readable = false;
  bool writable = false;
};

// Windows Sockets' own error numbers.
enum Error : int {
  kInterrupted = 10004,
  kAccessDenied = 10013,
  kBadAddress = 10014,
  kInvalidArgument = 10022,
  kWouldBlock = 10035,
  kInProgress = 10036,
  kNotASocket = 10038,
  kMessageTooLong = 10040,
  kNotSupported = 10045,
  kAddressInUse = 10048,
  kNetworkDown = 10050,
  kNetworkReset = 10052,
  kConnectionAborted = 10053,
  kConnectionReset = 10054,
  kNoBufferSpace = 10055,
  kNotConnected = 10057,
  kShutDown = 10058,
  kTimedOut = 10060,
  kConnectionRefused = 10061,
  kHostUnreachable = 10065,
  kNotInitialised = 10093,
};

int last_error();

// Every successful start needs its stop.
bool start_library();
void stop_library();

// The address in a dotted text, else the first that the name resolves to.
std::optional<uint32_t> resolve(const char* host);

int create();
bool connect(int socket, Endpoint peer);
bool bind(int socket, Endpoint local);
bool listen(int socket, int backlog);
int accept(int socket);
bool shutdown(int socket);
bool close(int socket);

void set_non_blocking(int socket);
void set_not_inheritable(int socket);
void set_reuse_and_no_delay(int socket);

std::optional<Endpoint> local_endpoint(int socket);
std::optional<Endpoint> peer_endpoint(int socket);

// The number of bytes moved.
int send(int socket, const char* bytes, int count);
int receive(int socket, char* bytes, int count);

// Waits up to `ms` until the socket is readable or, if that is asked for, writable.
std::optional<Readiness> wait(int socket, bool for_writing, int ms);

}  // namespace stp_socket
