// The connection to a peer in the same process, through each other's output buffers.
#include <algorithm>
#include <climits>
#include <cstring>

#include "shared/stp_transport/stp_transport.h"

namespace {

void read_output_of(STPTransport* peer, STPTransport* reader) {
  int* start = nullptr;
  int* len = nullptr;
  int* capacity = nullptr;
  char** buf = nullptr;
  peer->getOutputBuffer(&start, &len, &capacity, &buf);
  reader->attachPeerBuffers(false, start, len, capacity, buf, nullptr, 0);
}

}  // namespace

bool STPTransport::attachPeerBuffers(bool /*ignored*/, int* peerOutStart, int* peerOutLen, int* peerOutCapacity,
                                     char** peerOutBuf, WakeFunction wake, int wakeArg) {
  _in_process = true;
  _peer_out_start = peerOutStart;
  _peer_out_len = peerOutLen;
  _peer_out_capacity = peerOutCapacity;
  _peer_out_buf = peerOutBuf;
  _wake = wake;
  _wake_arg = wakeArg;
  _connected = true;
  return true;
}

void STPTransport::getOutputBuffer(int** start, int** len, int** capacity, char*** buf) {
  *start = &_output.start;
  *len = &_output.len;
  *capacity = &_output.capacity;
  *buf = &_output.buf;
}

bool STPTransport::getWakeCallback(WakeFunction* wake, int* id) const {
  const bool registered = findById(_id) == this;
  *wake = registered ? wakeById : nullptr;
  *id = registered ? _id : 0;
  return registered;
}

void STPTransport::wakeById(int id) {
  if (STPTransport* transport = findById(id)) transport->handleRead(nullptr);
}

bool STPTransport::createInProcessPair(STPTransport** a, STPTransport** b) {
  if (!a || !b) return false;
  *a = new STPTransport(kSTPBufferSize);
  *b = new STPTransport(kSTPBufferSize);
  return connectInProcess(*a, *b);
}

bool STPTransport::connectInProcess(STPTransport* a, STPTransport* b) {
  if (!a || !b) return false;
  read_output_of(a, b);
  read_output_of(b, a);
  return true;
}

void STPTransport::readFromPeer() {
  const int offered = *_peer_out_len;
  if (offered <= 0) return;
  // The block's size is not the reader's to know, but bytes before it or beyond the range of an int are surely not
  // the peer's.
  const int from = *_peer_out_start;
  if (!*_peer_out_buf || from < 0 || from > INT_MAX - offered) {
    return failConnection({"[handleRead]: peer published an invalid output buffer", STP_ERR_IO});
  }
  if (offered > _input.room()) _input.reallocate(int64_t{offered} + 2 * int64_t{_input.len} + _input.baseSize);

  // Only a block of the largest size can still be too small. What it cannot take stays with the peer.
  const int taken = std::min(offered, _input.room());
  std::memcpy(_input.end(), *_peer_out_buf + from, taken);
  _input.len += taken;
  *_peer_out_len = offered - taken;
  *_peer_out_start = taken == offered ? 0 : from + taken;
  _need_more_input = false;
}
