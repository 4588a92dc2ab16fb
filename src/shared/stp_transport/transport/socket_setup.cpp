// Making TCP connections: connecting, listening and accepting, and closing sockets again.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_retryhandler.h"
#include "shared/owners/va_list.h"
#include "shared/stp_transport/stp_transport.h"
#include "shared/stp_transport/transport/socket_errors.h"
#include "shared/stp_transport/transport/sockets.h"

namespace {

constexpr int kBacklog = 5;

// A shutdown that fails with one of these merely found the connection gone already.
constexpr int kHarmlessShutdownErrors[] = {stp_socket::kInvalidArgument, stp_socket::kNetworkReset,
                                           stp_socket::kConnectionAborted, stp_socket::kConnectionReset,
                                           stp_socket::kNotConnected};

// Closes the half-made socket, if there is one, and gives the result that stands for none.
int fail_setup(int socket, const char* message, STPStatus* status) {
  // A negative number means that no socket was made. The result for failure is 0 all the same, so
  // callers test for 0 or go by the status.
  if (socket >= 0) stp_socket::close(socket);
  STPStatus{message, STP_ERR_IO}.copyTo(status);
  return 0;
}

// Applied only once a connection exists, so connectToServer makes its connection before the socket
// is set to non-blocking.
void prepare_stream(int socket) {
  stp_socket::set_non_blocking(socket);
  stp_socket::set_not_inheritable(socket);
  stp_socket::set_reuse_and_no_delay(socket);
}

}  // namespace

// Returns a socket that the caller owns, or 0 with the reason in the status.
int STPTransport::connectToServer(const char* host, int port, STPStatus* status) {
  STPStatus{}.copyTo(status);
  const std::optional<uint32_t> address = host ? stp_socket::resolve(host) : std::nullopt;
  if (!address) return fail_setup(-1, "[connectToServer]: Unable to resolve host", status);

  const int socket = stp_socket::create();
  if (socket < 0 || !stp_socket::connect(socket, {*address, static_cast<uint16_t>(port)})) {
    // The error number is read while the arguments are evaluated, before fail_setup closes the
    // socket and may change it.
    return fail_setup(socket, stp_connect_error_text(stp_socket::last_error()), status);
  }
  prepare_stream(socket);
  return socket;
}

int STPTransport::getListenSocket(int port, STPStatus* status, bool loopbackOnly) {
  STPStatus{}.copyTo(status);
  const int socket = stp_socket::create();
  if (socket < 0) return fail_setup(socket, "[STPTransport::getListenSocket]: Could not create listen socket", status);

  // Address reuse has to be set before bind to have an effect on it.
  stp_socket::set_reuse_and_no_delay(socket);
  // With the loopback address only programs on the same machine can connect.
  const uint32_t address = loopbackOnly ? stp_socket::kLoopbackAddress : stp_socket::kAnyAddress;
  if (!stp_socket::bind(socket, {address, static_cast<uint16_t>(port)})) {
    return fail_setup(socket, "[STPTransport::getListenSocket]: Could not bind to port.", status);
  }
  if (!stp_socket::listen(socket, kBacklog)) {
    return fail_setup(socket, "[STPTransport::getListenSocket]: Could not listen on socket", status);
  }
  stp_socket::set_not_inheritable(socket);
  return socket;
}

int STPTransport::getAnyPortListenSocket(int* port, STPStatus* status, bool loopbackOnly) {
  // Port 0 lets the system choose a free port, which is then read back from the bound socket.
  const int socket = getListenSocket(0, status, loopbackOnly);
  // The status already holds the reason, and no socket is left to close.
  if (socket == 0) return 0;
  const std::optional<stp_socket::Endpoint> local = stp_socket::local_endpoint(socket);
  if (!local) return fail_setup(socket, "[STPTransport::getListenSocket] Failed to getsockname.", status);
  if (port) *port = local->port;
  return socket;
}

// Failure gives -1 here, not 0 as in the functions above.
int STPTransport::acceptClient(int listenSocket, bool closeListenSocket, STPStatus* status) {
  const int socket = stp_socket::accept(listenSocket);
  // The listening socket is closed whether or not the accept succeeded, so after a failure there
  // is nothing to retry on.
  if (closeListenSocket) closeSocket(listenSocket, true);
  if (socket < 0) {
    STPStatus{"[acceptClient]: Could not accept", STP_ERR_IO}.copyTo(status);
    return -1;
  }
  prepare_stream(socket);
  STPStatus{}.copyTo(status);
  return socket;
}

// Listening sockets skip the shutdown, as they have no connection to end. Errors are only printed,
// and the close is attempted even after a failed shutdown.
void STPTransport::closeSocket(int socket, bool skipShutdown) {
  if (!skipShutdown && !stp_socket::shutdown(socket)) {
    const int error = stp_socket::last_error();
    if (std::ranges::count(kHarmlessShutdownErrors, error) == 0) {
      printError("shutdown of socket %d failed with error: %d\n", socket, error);
    }
  }
  if (!stp_socket::close(socket)) {
    printError("close of socket %d failed with error: %d\n", socket, stp_socket::last_error());
  }
}

void STPTransport::closeListenSocket(int socket, STPStatus* status) {
  STPStatus{}.copyTo(status);
  closeSocket(socket, true);
}

void STPTransport::printError(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  gen_fprintf(stderr, "%s: ", gen_getprogname());
  gen_vfprintf(stderr, format, arguments);
}

// Sets the status either way, and returns whether it is a refusal.
bool STPTransport::refuseUnlessDead(const char* if_connected, const char* if_listening, STPStatus* status) {
  // For a dead transport this also clears what an earlier operation left in _status, and the
  // callers rely on that when they test it afterwards.
  _status = isDead() ? STPStatus{} : STPStatus{_connected ? if_connected : if_listening, STP_ERR_MISUSE};
  _status.copyTo(status);
  return !_status.ok();
}

void STPTransport::connect(const char* host, int port, STPStatus* status) {
  if (refuseUnlessDead("[connect]: Already connected", "[connect]: Already listening as server", status)) return;
  // The result goes into _status, because a failed attempt returns 0 and only the status tells
  // whether there is a socket to bind.
  const int socket = connectToServer(host, port, &_status);
  if (_status.ok()) bindFD(socket, nullptr);
  _status.copyTo(status);
}

// The transport takes over the socket, and close will close it. The options are left as they are,
// so the caller must have set them.
void STPTransport::bindFD(int socket, STPStatus* status) {
  if (refuseUnlessDead("[bindFD]: Already bound", "[bindFD]: Already listening", status)) return;
  _socket = socket;
  _connected = true;
  _in_process = false;
}

void STPTransport::listen(int port, RetryHandler* rt, STPStatus* status) {
  if (refuseUnlessDead("[listen]: Already connected", "[listen]: Already listening as server", status)) return;
  const int socket = getListenSocket(port, &_status, false);
  _status.copyTo(status);
  // The socket was made here, so listenOnFD is told to close it after the accept.
  if (_status.ok()) listenOnFD(socket, true, rt, status);
}

void STPTransport::startListenOnFD(int listenSocket, STPStatus* status) {
  if (refuseUnlessDead("[startListenOnFD]: Already connected", "[startListenOnFD]: Already listening as server",
                       status)) {
    return;
  }
  _listening = true;
  _listen_socket = listenSocket;
  // Until told otherwise the transport owns the socket, and the destructor closes it if it is
  // still listening. listenOnFD replaces this with its caller's choice.
  _owns_listen_socket = true;
  // A notice left from an earlier listening socket must not trigger an accept on this one.
  _accept_pending = false;
  _in_process = false;
}

// Waits for one client. After a timeout the transport is still listening, so a later tryAccept can
// take a client that comes late.
void STPTransport::listenOnFD(int listenSocket, bool closeListenSocket, RetryHandler* rt, STPStatus* status) {
  const Ref<STPTransport> keep_alive = retain(this);
  startListenOnFD(listenSocket, status);
  if (!_status.ok()) return;
  _owns_listen_socket = closeListenSocket;

  if (rt) rt->start();
  bool accepted = false;
  do {
    waitStep(rt);
    // tryAccept does nothing until a client is pending, so each round waits first and then asks.
    accepted = _status.ok() && tryAccept(closeListenSocket, nullptr);
  } while (!accepted && _status.ok() && (!rt || rt->retryOp()));
  if (rt) rt->finish();

  if (!accepted && _status.ok()) _status = {"[listenOnFD]: timed out waiting for client", STP_ERR_TIMEOUT};
  _status.copyTo(status);
}

// False with a good status means that no client is there yet. Calling it while connected, or
// without listening, is an error.
bool STPTransport::tryAccept(bool closeListenSocket, STPStatus* status) {
  bool accepted = false;
  if (_connected) {
    _status = {"[tryAccept]: Already connected", STP_ERR_MISUSE};
  } else if (!_listening) {
    _status = {"[tryAccept]: Not listening as server", STP_ERR_MISUSE};
  } else if (_accept_pending) {
    _accept_pending = false;
    // Listening ends before the accept, since bindFD refuses a transport that is still listening.
    // It stays ended if the accept fails.
    _listening = false;
    // The member is emptied in the same step, so the transport no longer refers to a socket that
    // acceptClient may close.
    const int socket = acceptClient(std::exchange(_listen_socket, -1), closeListenSocket, &_status);
    if (_status.ok()) bindFD(socket, nullptr);
    accepted = _status.ok();
  }
  _status.copyTo(status);
  return accepted;
}

void STPTransport::serveOnPort(int port, STPStatus* status) {
  const Ref<STPTransport> keep_alive = retain(this);
  // Without a retry handler this waits for a client with no time limit. The loop then serves that
  // one client until its connection ends or a step fails.
  listen(port, nullptr, nullptr);
  while (_status.ok() && _connected) serviceOnce(kSTPServiceStepMs, nullptr);
  _status.copyTo(status);
}

int STPTransport::getSocket() const {
  // The connection comes first; the listening socket counts only while there is none, and -1 means
  // neither.
  if (_connected) return _socket;
  return _listening ? _listen_socket : -1;
}
