// Relaying packets to another transport, and holding up the sources of one that cannot keep up.
#include "shared/stp_transport/stp_transport.h"

namespace {

// A target blocks its sources above this much pending output, and frees them below it.
constexpr int kForwardingBacklog = 10485760;

}  // namespace

void STPTransport::forwardPacket(STPTransport* target, int headerLength, int bodyLength) {
  target->_output.appendPacket(_input.pending(), headerLength, bodyLength);
  if (target->_output.len > kForwardingBacklog) {
    _forwarding_blocked_by_set.insert(target);
    target->_forwarding_blocking_set.insert(this);
  }
  _input.consume(static_cast<int>(stp_padded_length(headerLength, bodyLength)));
}

void STPTransport::unblockSources() {
  if (_output.len >= kForwardingBacklog) return;
  for (STPTransport* source : _forwarding_blocking_set) source->_forwarding_blocked_by_set.erase(this);
  _forwarding_blocking_set.clear();
}

void STPTransport::unblockFromTargets() {
  for (STPTransport* target : _forwarding_blocked_by_set) target->_forwarding_blocking_set.erase(this);
  _forwarding_blocked_by_set.clear();
}
