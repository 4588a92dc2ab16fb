// The outcome of a transport or endpoint operation.
#pragma once

#include <cstdint>

enum STPStatusCode : int32_t {
  STP_OK = 0,
  STP_ERR_IO = 1,           // A socket call failed, a packet was invalid, or the virtual connection is down.
  STP_ERR_MISUSE = 3,       // The call is not allowed in this state, or the message is invalid.
  STP_ERR_CLOSED = 5,       // The peer closed the stream, or the connection died during a wait.
  STP_ERR_TIMEOUT = 7,      // A retry handler ended a wait.
  STP_ERR_UNSUPPORTED = 8,  // The peer lacks the message.
};

// Wherever an operation takes an STPStatus*, null means that the caller does not want it.
struct STPStatus {
  const char* message = "";  // A static text; empty for STP_OK.
  STPStatusCode code = STP_OK;

  bool ok() const { return code == STP_OK; }

  // Stores this status in `*out`, unless that is null.
  void copyTo(STPStatus* out) const {
    if (out) *out = *this;
  }
};
