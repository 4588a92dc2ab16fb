// Moving bytes through a socket, and waiting until that is possible.
#include <algorithm>

#include "shared/stp_transport/stp_transport.h"
#include "shared/stp_transport/transport/socket_errors.h"
#include "shared/stp_transport/transport/sockets.h"

namespace {

// The most that one send is offered. With 3000000 bytes pending, at least three sends are needed.
constexpr int kLargestWrite = 1048576;

}  // namespace

// Must be called before any other socket call, which could replace the error number.
const char* STPTransport::readErrorText() { return stp_read_error_text(stp_socket::last_error()); }

void STPTransport::handleWrite(STPStatus* status) {
  if (wantsWrite()) writeToSocket();
  // Runs even if there was nothing to write or the write has failed.
  unblockSources();
  _status.copyTo(status);
}

void STPTransport::writeToSocket() {
  const int sent = stp_socket::send(_socket, _output.pending(), std::min(_output.len, kLargestWrite));
  if (sent > 0) {
    // A send may take only a part. The rest stays pending, and the buffer is rewound once it is
    // empty.
    _output.consume(sent);
    if (_output.len == 0) _output.rewind();
    _status = {};
  } else if (sent == 0) {
    failConnection({"[handleWrite]: peer has closed connection", STP_ERR_CLOSED});
  } else if (const int error = stp_socket::last_error(); error != stp_socket::kWouldBlock) {
    failConnection({stp_write_error_text(error), STP_ERR_IO});
  } else {
    noteWouldBlock();
  }
}

// False when it has closed the connection.
bool STPTransport::readFromSocket() {
  // The input needs room here: a result of 0 is taken to mean that the peer has closed.
  const int received = stp_socket::receive(_socket, _input.end(), _input.room());
  if (received > 0) {
    _input.len += received;
    _need_more_input = false;
  } else if (received == 0) {
    failConnection({"[handleRead]: peer has closed connection", STP_ERR_CLOSED});
  } else if (stp_socket::last_error() != stp_socket::kWouldBlock) {
    failConnection({readErrorText(), STP_ERR_IO});
  } else {
    noteWouldBlock();
  }
  return _connected;
}

void STPTransport::serviceOnce(int ms, STPStatus* status) {
  const Ref<STPTransport> keep_alive = retain(this);
  _status = {};
  if (isDead()) {
    _status = {"[serviceOnce]: not bound and not listening.", STP_ERR_IO};
  } else if (_in_process) {
    // There is no socket to wait on, so the time limit plays no part and the call goes straight to
    // the peer's output.
    handleRead(nullptr);
  } else {
    serviceSocket(ms);
  }
  _status.copyTo(status);
}

// Ends as soon as a step has closed the connection: the next one would clear the status that says why.
void STPTransport::serviceSocket(int ms) {
  if (hasPendingWork()) {
    processPackets(nullptr);
    if (isDead()) return;
    // Packets were waiting, so the socket is only polled and the caller gets control back soon.
    ms = 0;
  }

  const std::optional<stp_socket::Readiness> ready = stp_socket::wait(getSocket(), hasPendingOutput(), ms);
  if (!ready) {
    if (stp_socket::last_error() == stp_socket::kInterrupted) {
      // An interrupted wait leaves the connection open, and the caller may simply try again.
      noteWouldBlock();
    } else {
      failConnection({"[serviceOnce]: select error, closing connection", STP_ERR_IO});
    }
    return;
  }
  // Writing may close the connection, hence the second test before reading.
  if (ready->writable) handleWrite(nullptr);
  if (ready->readable && !isDead()) handleRead(nullptr);
}
