// From a routed packet to its handler, and back with the reply.
#include "shared/genout/genout.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/stp_transport/endpoint/busy_scope.h"
#include "shared/stp_transport/endpoint/foreground.h"
#include "shared/stp_transport/stp_specclass.h"

namespace {

constexpr int kFirstNestedOnlyControlId = 9;
constexpr int kReplyWriteRounds = 2;

// The delivery's own reference, and the one for the messages that were held back.
constexpr int kOwnReferences = 2;

// Leaves the name for the handler to read, but starts field searches behind it.
int peek_message_id(const STPSpecClass& endpoint, STPMessage& message) {
  int length = 0;
  const char* name = message.peekAsciiWord(&length);
  return endpoint.findRecvMessageIdN(name, length);
}

}  // namespace

bool STPSpecClass::deliverMessage(STPMessage* message, int type, int id) {
  const Ref<STPSpecClass> keep_alive = retain(this);
  const Ref<STPTransport> connection = transport;  // The handler may detach the endpoint.

  if (id == kSTPNoMessageId && (type == STP_TYPE_COMMAND || type == STP_TYPE_ASCII)) {
    id = message->header.id = peek_message_id(*this, *message);
  }
  const STPMessageSpec* row = classify(*message, type, id);
  if (!connection->mayDeliverNow(message)) {
    holdBack(*message, row);
    return false;
  }
  if (!recvUp) noteDelivery("Note: Delivering when receiving is down: %s (%d,%d)", row, *message);

  const STPMessageHeader& header = message->header;
  STPTransport::enterMessage(header);
  const STPMessagePtr reply =
      header.flags & STP_FLAG_REPLY_WANTED ? STPTransport::createReply(localRN, remoteRN, header.serial, 0) : nullptr;
  if (row && (row->flags & STP_SPEC_FOREGROUND)) request_foreground();
  dispatch(message, reply.get(), type, id);
  if (reply && sendUp) {
    logTrafficMarker(true);
    connection->enqueueAndFlush(reply.get(), kReplyWriteRounds, nullptr);
  }
  STPTransport::leaveMessage();

  if (message->delayed && delayedCount > 0) finishHeldBack(*message, row);
  return true;
}

// Finds the message's receive row, if it has one, and adds the delivery flags that this end wants for it.
const STPMessageSpec* STPSpecClass::classify(STPMessage& message, int type, int id) const {
  if (type == STP_TYPE_CONTROL) {
    message.header.flags |= id < kFirstNestedOnlyControlId ? STP_FLAG_ANYTIME : STP_FLAG_NESTED_ONLY;
    return nullptr;
  }
  if (id < 0 || id >= getRecvMessageCount()) return nullptr;
  const STPMessageSpec& row = protocol.recvTable[id];
  message.header.flags |= row.flags & (STP_FLAG_NESTED_ONLY | STP_FLAG_ANYTIME);
  return &row;
}

void STPSpecClass::noteDelivery(const char* format, const STPMessageSpec* row, const STPMessage& message) const {
  if (!ORXLog_HasHost()) return;
  const GenString note(
      gen_asprintf(format, row ? row->name : "N/A", message.header.serial, message.header.conversation));
  ORXLog_String(getInstanceName(), note.get());
}

void STPSpecClass::holdBack(STPMessage& message, const STPMessageSpec* row) {
  noteDelivery("Note: Delaying delivery of %s (%d,%d)", row, message);
  if (message.delayed) return;
  message.delayed = true;
  if (++delayedCount == 1) addRef();
}

void STPSpecClass::finishHeldBack(const STPMessage& message, const STPMessageSpec* row) {
  noteDelivery("Note: Delivered delayed message %s (%d,%d)", row, message);
  if (--delayedCount > 0) return;
  ORXLog_String(getInstanceName(),
                refCount() == kOwnReferences
                    ? "Note: Destroying STPSpecClass after delivering last delayed message on connection"
                    : "Note: Finished delivering all delayed messages on connection");
  release();
}

void STPSpecClass::discardHeldBackMessages() {
  if (delayedCount == 0) return;
  if (transport) transport->discardDelayedPackets(remoteRN, localRN);
  delayedCount = 0;
  release();
}

void STPSpecClass::dispatch(STPMessage* message, STPMessage* reply, int type, int id) {
  const BusyScope busy(busyCount);
  switch (type) {
    case STP_TYPE_CONTROL: dispatchControl(message, reply, id); break;
    case STP_TYPE_COMMAND: dispatchCommand(message, reply, id); break;
    case STP_TYPE_ASCII:
    case STP_TYPE_BINARY:
      beforeDispatch();
      logTrafficMarker(false);
      if (type == STP_TYPE_ASCII) {
        handleAsciiMessage(message, reply, id);
      } else {
        handleBinaryMessage(message, reply, id);
      }
      afterDispatch();
      break;
    default: gen_warning("Unknown STP message type received");
  }
}

void STPSpecClass::dispatchControl(STPMessage* message, STPMessage* reply, int id) {
  if (id < CTL_MID_NEGOTIATE || id > CTL_MID_SYNC) return;
  logTrafficMarker(false);
  switch (id) {
    case CTL_MID_NEGOTIATE: receiveNegotiate(message); break;
    case CTL_MID_INTERFACE: receiveInterfaceRequest(message, reply); break;
    default: receiveSynchronize();
  }
}

void STPSpecClass::dispatchCommand(STPMessage* message, STPMessage* reply, int id) {
  // A search that began at the message's name would take it for part of the first field.
  int name_length = 0;
  message->peekAsciiWord(&name_length);
  const auto action = static_cast<int>(message->getAsciiInt("__action"));

  beforeDispatch();
  const uint8_t result = handleCommandMessage(message, reply, id, action);
  afterDispatch();
  if (reply) reply->putAsciiInt("__ret", result);
}

void STPSpecClass::handleAsciiMessage(STPMessage* /*message*/, STPMessage* /*reply*/, int /*id*/) {
  gen_warning("unexpected stp ascii message");
}

void STPSpecClass::handleBinaryMessage(STPMessage* /*message*/, STPMessage* /*reply*/, int /*id*/) {
  gen_warning("unexpected stp binary message");
}

uint8_t STPSpecClass::handleCommandMessage(STPMessage* /*message*/, STPMessage* /*reply*/, int /*id*/, int /*action*/) {
  gen_warning("unexpected stp command message");
  return 0;
}
