// The three control messages: negotiation, the request for the peer's schemas, and the rendezvous.
//
// Both ends keep their tables sorted by name, so each list from the peer is merged with ours in one pass.
#include <algorithm>
#include <numeric>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/stp_transport/endpoint/busy_scope.h"
#include "shared/stp_transport/stp_specclass.h"

namespace {

constexpr STPMessageSpec kSynchronizeRow{"__synchronize", "", CTL_MID_SYNC, STP_FLAG_ONE_WAY | STP_SPEC_NO_SEND_LOG};

constexpr char kRepeatedSyncWarning[] = "Received synchronize when we already have a pending unhandled synchronize.\n";

std::string_view read_word(STPMessage& message) {
  int length = 0;
  const char* word = message.readAsciiWord(&length);
  return {word, static_cast<size_t>(length)};
}

std::string_view get_word(STPMessage& message, const char* name) {
  return message.findAsciiField(name) ? read_word(message) : std::string_view("");
}

// Calls `read` inside each record of the array "msgs".
template <typename Reader>
void for_each_message_record(STPMessage& message, Reader read) {
  char* array = nullptr;
  for (int remaining = message.enterAsciiArray(&array, "msgs"); remaining > 0; --remaining) {
    char* record = nullptr;
    message.enterAsciiElement(&record);
    read();
    message.leaveAsciiStruct(&record);
  }
  message.leaveAsciiArray(&array);
}

// Writes the array "msgs", calling `write` inside the record of each row.
template <typename Writer>
void put_message_records(STPMessage& message, std::span<const STPMessageSpec> rows, Writer write) {
  message.beginAsciiArray("msgs", static_cast<int>(rows.size()));
  for (const STPMessageSpec& row : rows) {
    message.beginAsciiElement();
    write(row);
    message.endAsciiStruct();
  }
  message.endAsciiArray();
}

const char* name_of(const char* tag) { return tag; }
const char* name_of(const STPMessageSpec& row) { return row.name; }

// Moves `index` past the entries of a sorted table that come before `name`, and says whether it then stands at that.
template <typename Table>
bool advance_to(const Table& table, size_t& index, std::string_view name) {
  while (index < table.size() && name.compare(name_of(table[index])) > 0) ++index;
  return index < table.size() && name == name_of(table[index]);
}

}  // namespace

const char* STPSpecClass::groupNameForLog() const { return protocol.groupName ? protocol.groupName : "NULL groupName"; }

STPMessagePtr STPSpecClass::createControlMessage(int id, uint32_t headerFlags) const {
  return STPTransport::createMessage(localRN, remoteRN, STP_TYPE_CONTROL, id, headerFlags);
}

// Serves the transport until a delivery has set the flag.
STPStatus STPSpecClass::waitUntil(const bool& flag, RetryHandler* rt) {
  const Ref<STPTransport> connection = transport;
  const BusyScope busy(busyCount);
  STPStatus outcome;
  if (rt) rt->start();
  while (!flag && outcome.ok()) {
    if (!rt) {
      connection->serviceOnce(kSTPServiceStepMs, &outcome);
    } else if (rt->retryOp()) {
      rt->waitForRetry();
    } else {
      outcome = {"awaitNegotiate: timed out waiting for reply.", STP_ERR_TIMEOUT};
    }
  }
  if (rt) rt->finish();
  return outcome;
}

void STPSpecClass::negotiate(RetryHandler* rt, STPStatus* status) {
  const Ref<STPSpecClass> keep_alive = retain(this);
  STPStatus outcome;
  sendNegotiate(true, rt, &outcome);
  if (outcome.ok()) awaitTags(rt, &outcome);
  outcome.copyTo(status);
}

void STPSpecClass::sendNegotiate(bool flush, RetryHandler* /*rt*/, STPStatus* status) {
  const Ref<STPSpecClass> keep_alive = retain(this);
  if (!transport) return STPStatus{"[sendNegotiate]: cannot send with NULL transport", STP_ERR_MISUSE}.copyTo(status);
  if (!sendUp) return STPStatus{"[sendNegotiate]: virtual connection is down", STP_ERR_IO}.copyTo(status);

  const STPMessagePtr message = createControlMessage(CTL_MID_NEGOTIATE, STP_FLAG_ONE_WAY);
  describeSelf(*message);
  if (flush) {
    const BusyScope busy(busyCount);
    transport->enqueueAndFlush(message.get(), 1, status);
  } else {
    enqueue(*message).copyTo(status);
  }
}

void STPSpecClass::describeSelf(STPMessage& message) const {
  message.putAsciiWord("name", protocol.roleName);
  message.putAsciiString("vstamp", protocol.vstamp);
  message.putAsciiInt("flags", protocol.flags);

  message.beginAsciiArray("tags", static_cast<int>(protocol.tags.size()));
  for (const char* tag : protocol.tags) message.putAsciiBareWord(tag);
  message.endAsciiArray();

  put_message_records(message, protocol.recvTable, [&message](const STPMessageSpec& row) {
    message.putAsciiInt("id", row.id);
    message.putAsciiWord("name", row.name);
    message.putAsciiInt("flags", row.flags);
  });
}

void STPSpecClass::awaitTags(RetryHandler* rt, STPStatus* status) {
  const Ref<STPSpecClass> keep_alive = retain(this);
  if (!transport) return STPStatus{"[awaitTags]: cannot receive tags on NULL transport", STP_ERR_MISUSE}.copyTo(status);
  if (!recvUp) return STPStatus{"[awaitTags]: virtual connection is down", STP_ERR_IO}.copyTo(status);

  // The peer's message may have reached the transport before this endpoint was attached.
  transport->routeQueuedPacket(remoteRN, localRN, STP_TYPE_CONTROL);
  waitUntil(negotiated, rt).copyTo(status);
}

void STPSpecClass::receiveNegotiate(STPMessage* message) {
  peerName.reset(new_library_string(get_word(*message, "name")));
  peerVstamp.reset(message->getAsciiString("vstamp"));
  peerFlags = message->getAsciiInt("flags");
  if (STPLog* log = audible(recvLog)) {
    log->logStart(this);
    log->printf("RECV: CTL_MID_NEGOTIATE from service %s. localRN: 0x%x, remoteRN: 0x%x: ", groupNameForLog(), localRN,
                remoteRN);
    log->printf("name: \"%s\", vstamp: \"%s\", flags: %d\n", peerName.get(), peerVstamp.get(), peerFlags);
    log->logEnd(this);
  }
  mapPeerTags(*message);
  mapPeerMessages(*message);
  negotiated = true;
}

void STPSpecClass::mapPeerTags(STPMessage& message) {
  std::ranges::fill(tagMap, kSTPNoTag);

  char* array = nullptr;
  const int count = message.enterAsciiArray(&array, "tags");
  size_t own = 0;
  for (int position = 0; position < count; ++position) {
    const std::string_view tag = read_word(message);
    if (!tag.empty() && advance_to(protocol.tags, own, tag)) tagMap[own] = position;
  }
  message.leaveAsciiArray(&array);
}

void STPSpecClass::mapPeerMessages(STPMessage& message) {
  for (STPMessageSpec& row : sendTable) row.id = kSTPNoMessageId;

  size_t own = 0;
  for_each_message_record(message, [&] {
    const auto id = static_cast<int32_t>(message.getAsciiInt("id"));
    const std::string_view name = get_word(message, "name");
    const uint32_t flags = message.getAsciiInt("flags");
    if (name.empty()) return;

    OwnedRow* row = nullptr;
    if (advance_to(sendTable, own, name)) {
      row = &sendTable[own++];
    } else {
      row = &extraTable.emplace_back();
      row->ownedName.reset(new_library_string(name));
      row->name = row->ownedName.get();
    }
    row->id = id;
    row->flags = flags;
  });
}

void STPSpecClass::applyIdentityNegotiation() {
  std::iota(tagMap.begin(), tagMap.end(), 0);
  int32_t position = 0;
  for (STPMessageSpec& row : sendTable) row.id = position++;
  negotiated = true;
}

void STPSpecClass::requestInterface(RetryHandler* rt, STPStatus* status) {
  const Ref<STPSpecClass> keep_alive = retain(this);
  const Ref<STPTransport> connection = transport;
  if (!connection) return checkSend({}).copyTo(status);

  const BusyScope busy(busyCount);
  const int serial =
      connection->sendMessage(createControlMessage(CTL_MID_INTERFACE, STP_FLAG_REPLY_WANTED).get(), rt, status);
  if (serial == 0) return;
  if (const STPMessagePtr reply = connection->awaitResponse(serial, rt, nullptr, status)) adoptPeerSchemas(*reply);
}

void STPSpecClass::adoptPeerSchemas(STPMessage& reply) {
  size_t own = 0;
  size_t extra = 0;
  for_each_message_record(reply, [&] {
    const std::string_view name = get_word(reply, "name");
    int length = 0;
    const char* fmt = reply.getAsciiQuotedRef("fmt", &length);
    if (name.empty()) return;

    OwnedRow* row = nullptr;
    if (advance_to(sendTable, own, name)) {
      row = &sendTable[own];
    } else if (advance_to(extraTable, extra, name)) {
      row = &extraTable[extra];
    } else {
      return;
    }
    row->ownedFmt.reset(gen_strndup(fmt, length));
    row->fmt = row->ownedFmt.get();
  });
  interfaceReceived = true;
}

void STPSpecClass::receiveInterfaceRequest(STPMessage* /*message*/, STPMessage* reply) {
  if (STPLog* log = audible(recvLog)) {
    log->logLine(this, "RECV: %s: localRN: 0x%x, remoteRN: 0x%x. Got CTL_MID_INTERFACE\n", groupNameForLog(), localRN,
                 remoteRN);
  }
  if (!reply) return;

  put_message_records(*reply, protocol.recvTable, [reply](const STPMessageSpec& row) {
    reply->putAsciiWord("name", row.name);
    reply->putAsciiRawString("fmt", row.fmt);
  });

  if (STPLog* log = audible(sendLog)) {
    log->logStart(this);
    log->printf("SEND: msgs:(%d)[", getRecvMessageCount());
    for (const STPMessageSpec& row : protocol.recvTable) log->printf("{ name:%s fmt:\"%s\"  } ", row.name, row.fmt);
    log->append(" ] ");
    log->logEnd(this);
  }
}

void STPSpecClass::synchronize(RetryHandler* rt, STPStatus* status) {
  const Ref<STPSpecClass> keep_alive = retain(this);
  if (!send(&kSynchronizeRow, false, nullptr, nullptr, status)) return;

  if (STPLog* log = audible(sendLog)) {
    log->logLine(this, "SEND: %s localRN: 0x%x, remoteRN: 0x%x. Sending CTL_MID_SYNC\n", groupNameForLog(), localRN,
                 remoteRN);
  }
  STPStatus outcome = enqueue(*createControlMessage(CTL_MID_SYNC, STP_FLAG_ONE_WAY));
  if (outcome.ok()) outcome = waitUntil(syncReceived, rt);
  if (outcome.ok()) syncReceived = false;
  outcome.copyTo(status);
}

void STPSpecClass::receiveSynchronize() {
  STPLog* log = audible(recvLog);
  if (log) {
    log->logLine(this, "RECV: %s: localRN 0x%x, remoteRN: 0x%x. Got CTL_MID_SYNC\n", groupNameForLog(), localRN,
                 remoteRN);
  }
  if (syncReceived) {
    gen_warning(kRepeatedSyncWarning);
    if (log) log->logLine(this, "WARNING: %s", kRepeatedSyncWarning);
  }
  syncReceived = true;
}
