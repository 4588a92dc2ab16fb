// One service step over several socket transports.
#include <span>
#include <vector>

#include "shared/fdset/fdset.h"
#include "shared/stp_transport/stp_transport.h"
#include "shared/stp_transport/transport/sockets.h"

namespace {

// Shared by all steps, nested ones included. The results are therefore copied into the members
// before any handler runs.
constinit gen_fdset watched_sockets;

// Deliveries may change the caller's set, release its transports and reuse the socket set, so a step works on these.
struct Member {
  Ref<STPTransport> transport;
  uint32_t ready = 0;
};

// Fills in what each member is ready for. An interrupted wait is no error and leaves them all at
// 0.
STPStatus wait_for_any(std::span<Member> members, int ms) {
  gen_fdset_clear(&watched_sockets);
  for (const Member& member : members) {
    const STPTransport& transport = *member.transport;
    const uint32_t events = (transport.hasPendingOutput() ? kFdWrite : 0) | (transport.wantsRead() ? kFdRead : 0);
    if (events != 0) gen_fdset_add(transport.getSocket(), &watched_sockets, events);
  }

  const SelectTimeout timeout = SelectTimeout::fromMilliseconds(ms);
  if (gen_fdset_select(&watched_sockets, &timeout) < 0) {
    if (stp_socket::last_error() == stp_socket::kInterrupted) return {};
    return {"[serviceFirst]: select error", STP_ERR_IO};
  }
  for (Member& member : members) {
    if (member.transport->isDead()) continue;
    member.ready = gen_fdset_isready(member.transport->getSocket(), &watched_sockets, kFdRead | kFdWrite);
  }
  return {};
}

// Later failures do not replace the first, but the remaining members are still serviced.
void keep_first(STPStatus& first_error, const STPStatus& outcome) {
  if (first_error.ok()) first_error = outcome;
}

// The status is cleared first, so that a failure left from earlier is not reported as one of this
// step. A transport that an earlier step closed is skipped.
void run_step(STPTransport& transport, void (STPTransport::*step)(STPStatus*), STPStatus& first_error) {
  if (transport.isDead()) return;
  *transport.getStatus() = {};
  (transport.*step)(nullptr);
  keep_first(first_error, *transport.getStatus());
}

STPStatus service_members(std::span<Member> members, int ms) {
  STPStatus first_error;
  for (const Member& member : members) {
    // A dead member ends the step before the wait, though packets of the members ahead of it may
    // have been processed by then.
    if (member.transport->isDead()) {
      keep_first(first_error, {"[serviceFirst]: not bound and not listening.", STP_ERR_IO});
      return first_error;
    }
    if (member.transport->hasPendingWork()) {
      run_step(*member.transport, &STPTransport::processPackets, first_error);
      // Something has been done already, so the sockets are only polled.
      ms = 0;
    }
  }

  keep_first(first_error, wait_for_any(members, ms));
  for (const Member& member : members) {
    // Writing goes first. If it closes the connection, run_step skips the read.
    if (member.ready & kFdWrite) run_step(*member.transport, &STPTransport::handleWrite, first_error);
    if (member.ready & kFdRead) run_step(*member.transport, &STPTransport::handleRead, first_error);
  }
  return first_error;
}

}  // namespace

void STPTransport::serviceFirst(int ms, const UTSplaySet<STPTransport*>& transports, STPStatus* status) {
  std::vector<Member> members;
  // The references keep every transport alive until the step ends, even if a delivery changes the
  // caller's set.
  for (STPTransport* transport : transports) members.push_back({retain(transport)});
  service_members(members, ms).copyTo(status);
}
