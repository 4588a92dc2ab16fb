// Reading, and cutting the input into packets.
#include <algorithm>
#include <cstring>

#include "shared/gen_switch/gen_switch.h"
#include "shared/genout/genout.h"
#include "shared/stp_transport/stp_transport.h"

// Keeps a transport alive to the end of a framing pass, should a delivery drop all other references to it.
GSWITCH_DEFINE(RefTransportForDeliver, true);

namespace {

using STPTransportGuard = Ref<STPTransport>;

constexpr int kShortestHeader = 32;
constexpr int kLongestHeader = 128;
constexpr int kLengthWordsSize = 2 * sizeof(int32_t);

// A read is worth making only into more room than this.
constexpr int kLeastReadRoom = 1024;

// With less input the event loop is not asked for a framing pass.
constexpr int kLeastPendingInput = 40;

int32_t header_word(const char* packet, size_t offset) {
  uint32_t word = 0;
  std::memcpy(&word, packet + offset, sizeof word);
  return static_cast<int32_t>(ut_wire_to_host32(word));
}

bool are_valid_lengths(int32_t header_length, int32_t body_length) {
  return header_length >= kShortestHeader && header_length <= kLongestHeader && header_length % 4 == 0 &&
         body_length >= 0 && stp_padded_length(header_length, body_length) <= INT32_MAX;
}

}  // namespace

bool STPTransport::hasPendingWork() const {
  if (isDead() || _send_loops > 0) return false;
  if (_input.len >= kLeastPendingInput && !_need_more_input) return true;
  return std::ranges::any_of(_delayed, [this](const HeldBack& held) { return mayDeliverNow(held.message.get()); });
}

void STPTransport::handleRead(STPStatus* status) {
  _status = {};
  if (_listening) _accept_pending = true;
  if (!_connected) {
    _status.copyTo(status);
    return;
  }

  if (_input.room() <= kLeastReadRoom) {
    _input.reallocate(2 * int64_t{_input.len} + _input.baseSize);
    ASSERT(_input.capacity >= _input.baseSize, "_input.capacity >= _input.baseSize");
  }
  if (_in_process) {
    readFromPeer();
  } else if (!readFromSocket()) {
    _status.copyTo(status);
    return;
  }
  processPackets(status);
}

void STPTransport::processPackets(STPStatus* status) {
  const STPTransportGuard guard = retain(GSwitch_IsOn(&RefTransportForDeliver) ? this : nullptr);
  offerHeldBackPackets();
  while (_input.len > 0 && !_need_more_input) {
    if (!frameNextPacket()) _need_more_input = true;
  }
  if (_input.len == 0) {
    _input.rewind();
    _need_more_input = false;
  }
  _status.copyTo(status);
}

// False when the input does not begin with a whole, valid packet.
bool STPTransport::frameNextPacket() {
  if (_input.len < kLengthWordsSize) return false;
  const char* packet = _input.pending();
  const int32_t header_length = header_word(packet, offsetof(STPMessageHeader, headerLength));
  const int32_t body_length = header_word(packet, offsetof(STPMessageHeader, bodyLength));
  if (!are_valid_lengths(header_length, body_length)) {
    failConnection({"[handleRead]: remote host sent invalid packet", STP_ERR_IO});
    return false;
  }
  const int64_t padded = stp_padded_length(header_length, body_length);
  if (padded > _input.len) return false;

  if (_forwarding_resolver) {
    const int32_t receiver = header_word(packet, offsetof(STPMessageHeader, dstRN));
    if (STPTransport* target = _forwarding_resolver->findTransport(receiver)) {
      forwardPacket(target, header_length, body_length);
      return true;
    }
  }

  // The packet leaves the input first, so that a pass nested in its delivery goes on with the next one.
  auto message = std::make_unique<STPMessage>(packet, header_length, body_length);
  _input.consume(static_cast<int>(padded));
  routePacket(std::move(message));
  return true;
}
