// Enqueueing and sending packets, and waiting for what answers them.
#include <algorithm>

#include "shared/libcxxutil/ut_retryhandler.h"
#include "shared/owners/scope_exit.h"
#include "shared/stp_transport/stp_transport.h"

namespace {

// Socket output beyond this is written as soon as it is enqueued.
constexpr int kWriteThroughBytes = 65536;

}  // namespace

bool STPTransport::getLastSent(int* type, int* id) const {
  if (type) *type = _last_type;
  if (id) *id = _last_id;
  return _has_sent;
}

// Returns the packet's serial, or 0 if it was refused or the connection was lost while writing.
// The message stays the caller's.
int STPTransport::enqueueMessage(STPMessage* message) {
  if (message->header.type == 0) {
    _status = {"[enqueueMessage]: invalid message header", STP_ERR_MISUSE};
    return 0;
  }

  // 0 is skipped when the counter wraps, because it stands for failure here and for "not a reply"
  // in replyTo. After a close the counter is 1, so the next packet gets 2.
  if (++_serial == 0) ++_serial;
  const auto serial = static_cast<int>(_serial);
  message->stampHeader(serial);
  int header_length = 0;
  int body_length = 0;
  const char* packet = message->getPacket(&header_length, &body_length);
  _output.appendPacket(packet, header_length, body_length);
  _has_sent = true;
  _last_type = message->header.type;
  _last_id = message->header.id;

  if (wantsWrite() && _output.len > kWriteThroughBytes) {
    handleWrite(nullptr);
    // A failed write closes the connection and resets the output, and the packet with it.
    if (!_connected) return 0;
  }
  return serial;
}

int STPTransport::enqueueAndFlush(STPMessage* message, int maxWriteRounds, STPStatus* status) {
  // A listener that runs during the wake-up or a write may release the last other reference to
  // this transport.
  const Ref<STPTransport> keep_alive = retain(this);
  _status = {};
  const int serial = enqueueMessage(message);
  if (wakesPeer()) {
    _wake(_wake_arg);
  } else {
    // While this count is raised, mayDeliverNow admits nothing, so no listener runs in the middle
    // of the write loop.
    const ScopedValue writing(_send_loops, _send_loops + 1);
    // Output that is left after the last round stays queued, and that is not an error.
    for (int round = 0; round < maxWriteRounds && _status.ok(); ++round) {
      handleWrite(nullptr);
      if (!wantsWrite()) break;
    }
  }
  _status.copyTo(status);
  return serial;
}

int STPTransport::sendMessage(STPMessage* message, RetryHandler* rt, STPStatus* status) {
  const Ref<STPTransport> keep_alive = retain(this);
  // The write loop goes by the status, and must not take an earlier operation's failure for its own.
  if (_connected && !wakesPeer()) _status = {};

  int serial = enqueueMessage(message);
  if (serial != 0) {
    // The message is entered before the peer is woken, since the peer may send nested requests
    // from within that call, and mayDeliverNow judges them by the top of the stack.
    enterMessage(message->header);
    if (wakesPeer()) {
      _wake(_wake_arg);
    } else if (!writeAllOutput(rt)) {
      serial = 0;
    }
    // A request that was sent and expects an answer stays entered. awaitResponse leaves it, so
    // each such send must be followed by that call, or the depth stays raised.
    if (serial == 0 || (message->header.flags & STP_FLAG_ONE_WAY)) leaveMessage();
  }
  _status.copyTo(status);
  return serial;
}

bool STPTransport::writeAllOutput(RetryHandler* rt) {
  const ScopedValue writing(_send_loops, _send_loops + 1);
  // Most of the waiting is avoided by trying once before the retry handler is started.
  handleWrite(nullptr);
  if (!_status.ok() || !wantsWrite()) return _status.ok();

  if (rt) rt->start();
  // The retry handler is asked last, so output that was finished in the final step does not count
  // as a timeout. Without a handler the loop has no time limit.
  do {
    waitStep(rt);
  } while (_status.ok() && wantsWrite() && (!rt || rt->retryOp()));
  if (rt) rt->finish();

  if (!_status.ok()) return false;
  if (wantsWrite()) {
    _status = {"[sendMessage]: reached timeout while waiting to send message", STP_ERR_TIMEOUT};
  } else if (!_connected) {
    // A handler that runs the event loop can close the connection, and drop the output, without leaving an error.
    _status = {"[handleWrite]: peer has closed connection", STP_ERR_CLOSED};
  }
  return _status.ok();
}

void STPTransport::waitStep(RetryHandler* rt) {
  if (rt) {
    rt->waitForRetry();
  } else {
    serviceOnce(kSTPServiceStepMs, nullptr);
  }
}

STPMessagePtr STPTransport::awaitResponse(int serial, RetryHandler* rt, RetryCondition* condition, STPStatus* status) {
  const Ref<STPTransport> keep_alive = retain(this);
  _status = {};
  // The reply may have come while the request was being sent, and then there is nothing to wait
  // for.
  STPMessagePtr reply = takeReply(serial);
  if (!reply) reply = waitForReply(serial, rt, condition);
  // An error that is already set says more than these two texts, so it is kept.
  if (!reply && _status.ok()) {
    _status = isDead()
                  ? STPStatus{"[awaitResponse]: connection closed while waiting to receive response", STP_ERR_CLOSED}
                  : STPStatus{"[awaitResponse]: reached timeout while waiting to receive response", STP_ERR_TIMEOUT};
  }
  // Undoes the enterMessage of sendMessage, also after a timeout or a lost connection.
  leaveMessage();
  _status.copyTo(status);
  return reply;
}

STPMessagePtr STPTransport::waitForReply(int serial, RetryHandler* rt, RetryCondition* condition) {
  // The top of the stack is the request that sendMessage entered, so its own flags decide whether
  // unrelated requests are kept out during the wait.
  const bool strict = currentConversation()->flags & STP_FLAG_STRICT_AWAIT;
  const ScopedValue strictness(_strict_awaits, _strict_awaits + (strict ? 1 : 0));
  // Makes route put the reply into _replies even if a listener also receives it.
  _awaited_serials.push_back(serial);
  if (rt && condition) rt->installCondition(condition);
  if (rt) rt->start();

  STPMessagePtr reply;
  do {
    waitStep(rt);
    if (_status.ok()) reply = takeReply(serial);
  } while (_status.ok() && !reply && !isDead() && (!rt || rt->retryOp()));

  if (rt) rt->finish();
  std::erase(_awaited_serials, serial);
  if (rt && condition) rt->removeCondition(condition);
  return reply;
}

void STPTransport::sendSync(int srcRN, int dstRN) {
  // Only enqueues the packet; awaitSync does the writing in its wait steps.
  enqueueMessage(createMessage(srcRN, dstRN, STP_TYPE_SYNC, 0, 0).get());
}

void STPTransport::recordSyncMark(STPMessage* message) {
  _sync_marks.push_back({message->header.srcRN, message->header.dstRN});
}

bool STPTransport::takeSyncMark(int srcRN, int dstRN) {
  const auto mark = std::ranges::find(_sync_marks, STPSyncMark{srcRN, dstRN});
  if (mark == _sync_marks.end()) return false;
  _sync_marks.erase(mark);
  return true;
}

void STPTransport::awaitSync(int srcRN, int dstRN, RetryHandler* rt, STPStatus* status) {
  const Ref<STPTransport> keep_alive = retain(this);
  _status = {};
  sendSync(srcRN, dstRN);
  if (rt) rt->start();
  // Ends only when the own mark is written out and the peer's has arrived, in whichever order that
  // happens.
  for (bool answered = false; _status.ok() && (wantsWrite() || !answered);) {
    if (rt && !rt->retryOp()) {
      _status = {"[awaitSync]: reached timeout while waiting to receive sync packet", STP_ERR_TIMEOUT};
      break;
    }
    waitStep(rt);
    // The peer's mark comes with the addresses swapped: a sync sent from 1 to 2 is answered by one
    // from 2 to 1. The mark is used up here, so the result has to be remembered for later rounds.
    answered = answered || takeSyncMark(dstRN, srcRN);
  }
  if (rt) rt->finish();
  _status.copyTo(status);
}
