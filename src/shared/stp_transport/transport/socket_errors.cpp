/*
 * Turns a socket error number into the constant text that a status carries. Reads and writes share
 * one table, in which a row holds both texts for a cause and a separate row serves the numbers
 * that are not listed; failed connection attempts have a switch of their own. The functions keep
 * no state, and they return a text for any number, so callers need no null check. The texts are
 * literals, which lets a status keep the bare pointer.
 */
#include "shared/stp_transport/transport/socket_errors.h"

#include "shared/stp_transport/transport/sockets.h"

namespace {

struct TransferError {
  int error = 0;
  const char* on_write = nullptr;
  const char* on_read = nullptr;
};

// A status never owns its text, so the two whole texts for each cause are put together at compile time.
#define READ_FAILED "[handleRead] read failed, closing connection, caused by: "
// Expands to two initialisers, for on_write and on_read in that order. CAUSE("Not connected")
// gives "[handleWrite]: Not connected" and "[handleRead] read failed, closing connection, caused
// by: Not connected".
#define CAUSE(words) "[handleWrite]: " words, READ_FAILED words

constexpr TransferError kTransferErrors[] = {
    {stp_socket::kInterrupted, CAUSE("Call cancelled")},
    {stp_socket::kAccessDenied, CAUSE("Cannot broadcast")},
    {stp_socket::kBadAddress, CAUSE("Page fault")},
    {stp_socket::kInvalidArgument, CAUSE("Socket is not bound")},
    {stp_socket::kInProgress, CAUSE("Call in progress")},
    {stp_socket::kNotASocket, CAUSE("Not a valid socket")},
    {stp_socket::kMessageTooLong, CAUSE("Too big for message-type socket")},
    {stp_socket::kNotSupported, CAUSE("Operation not supported")},
    {stp_socket::kNetworkDown, CAUSE("Network subsystem has failed")},
    {stp_socket::kNetworkReset, CAUSE("Keep-alive failed")},
    {stp_socket::kConnectionAborted, CAUSE("Virtual circuit terminated")},
    {stp_socket::kConnectionReset, CAUSE("Virtual circuit reset")},
    {stp_socket::kNoBufferSpace, CAUSE("No buffer space is available")},
    {stp_socket::kNotConnected, CAUSE("Not connected")},
    {stp_socket::kShutDown, CAUSE("The socket has been shut down")},
    {stp_socket::kTimedOut, CAUSE("Low-level timeout failure")},
    {stp_socket::kHostUnreachable, CAUSE("Host unreachable")},
    {stp_socket::kNotInitialised, CAUSE("WSA not initialized")},
};

// Returned by transfer_error when no row matches; its own number is not compared.
constexpr TransferError kOtherError{0, "[handleWrite]: write failed", READ_FAILED "Unknown error type"};

const TransferError& transfer_error(int error) {
  for (const TransferError& row : kTransferErrors) {
    if (row.error == error) return row;
  }
  return kOtherError;
}

}  // namespace

const char* stp_write_error_text(int error) { return transfer_error(error).on_write; }

const char* stp_read_error_text(int error) { return transfer_error(error).on_read; }

const char* stp_connect_error_text(int error) {
  switch (error) {
    case stp_socket::kAddressInUse: return "[ConnectToServer]: address in use";
    case stp_socket::kConnectionRefused: return "[ConnectToServer]: connection refused";
    case stp_socket::kNotInitialised: return "[ConnectToServer]: WSA not initialized";
    default: return "[ConnectToServer]: connection failed";
  }
}
