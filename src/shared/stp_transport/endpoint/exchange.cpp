// The frame round every message that a protocol sends or serves: checks, trace scopes, log lines and waits.
#include "shared/genout/genout.h"
#include "shared/stp_transport/endpoint/busy_scope.h"
#include "shared/stp_transport/stp_specclass.h"

namespace {

// What finishSend is told by a sender that does not look at the outcome.
constexpr int kUncheckedSerial = -1;

void encode_fields(STPMessage& message, STPFields fields, STPField::Carrier carrier) {
  for (const STPField& field : fields) {
    if (field.carrier == carrier) field.encode(message);
  }
}

void begin_line(STPLog& log, STPSpecClass* originator, const char* prefix, const char* name) {
  log.logStart(originator);
  log.append(prefix);
  log.append(name);
  log.append(": ");
}

void end_line(STPLog& log, STPSpecClass* originator, STPFields fields, STPField::Carrier carrier) {
  bool first = true;
  for (const STPField& field : fields) {
    if (field.carrier != carrier) continue;
    if (!first) log.append(", ");
    first = false;
    log.append(field.name);
    log.append(":");
    field.print(log);
  }
  log.append("\n");
  log.logEnd(originator);
}

void log_fields(STPLog* log, STPSpecClass* originator, const char* prefix, const char* name, STPFields fields,
                STPField::Carrier carrier) {
  if (!log) return;
  begin_line(*log, originator, prefix, name);
  end_line(*log, originator, fields, carrier);
}

}  // namespace

STPLog* STPSpecClass::sendLogFor(const STPMessageSpec& row) const {
  return row.flags & STP_SPEC_NO_SEND_LOG ? nullptr : audible(sendLog);
}

STPStatus STPSpecClass::checkSend(const STPMessageSpec& row) const {
  if (!transport) return {"Attempted send on NULL transport.", STP_ERR_MISUSE};
  if (!negotiated) return {"Attempted send before negotiation is complete.", STP_ERR_MISUSE};
  if (!sendUp || ((row.flags & STP_FLAG_REPLY_WANTED) && !recvUp)) {
    return {"[send]: virtual connection is down", STP_ERR_IO};
  }
  if (transport->isDead()) return {"[send]: physical connection is down", STP_ERR_CLOSED};
  if (row.id == kSTPNoMessageId && !(peerFlags & kSTPAcceptsUnlistedMessages)) {
    return {"[send]: sending a message the other side does not support", STP_ERR_UNSUPPORTED};
  }
  return {};
}

bool STPSpecClass::send(const STPMessageSpec* row, bool awaitsReply, RetryHandler** pRt, RetryCondition* condition,
                        STPStatus* status) {
  const STPStatus verdict = checkSend(*row);
  verdict.copyTo(status);
  STPLog* log = sendLogFor(*row);
  if (!verdict.ok()) {
    if (log) log->logLine(this, "SEND FAILED: %s (%s)\n", row->name, verdict.message);
    return false;
  }

  if (log) begin_line(*log, this, "SEND: ", row->name);
  logTrafficMarker(true);
  if (pRt && !*pRt) {
    *pRt = getRetryHandler();
    ASSERT(*pRt != nullptr, "*pRt != NULL");
  }
  if (awaitsReply) {
    if (condition) {
      ASSERT(pRt && *pRt, "(pRt != NULL) && (*pRt != NULL)");
      (*pRt)->installCondition(condition);
    }
    ++busyCount;
  }
  return true;
}

bool STPSpecClass::finishSend(const STPMessageSpec* row, bool awaitsReply, RetryHandler* rt, RetryCondition* condition,
                              int serial) {
  if (STPLog* log = serial == 0 ? sendLogFor(*row) : nullptr) {
    log->logLine(this, "\tFAILED TO SEND: %s, transport indicates error", row->name);
  }
  if (awaitsReply) {
    --busyCount;
    if (condition) rt->removeCondition(condition);
  }
  return serial != 0;
}

// Also ends the SEND line that send() has begun.
STPMessagePtr STPSpecClass::composeMessage(const STPOutgoing& outgoing, STPFields fields) {
  const STPMessageSpec& row = sendTable[outgoing.row];
  if (STPLog* log = sendLogFor(row)) end_line(*log, this, fields, STPField::kInRequest);

  STPMessagePtr message = STPTransport::createMessage(localRN, remoteRN, outgoing.type, row.id, outgoing.flags);
  if (outgoing.type != STP_TYPE_BINARY) message->putAsciiBareWord(row.name);
  encode_fields(*message, fields, STPField::kInRequest);
  return message;
}

void STPSpecClass::decodeFields(STPMessage& message, STPFields fields, STPField::Carrier carrier) const {
  for (const STPField& field : fields) {
    if (field.carrier == carrier) field.decode(message, tagMap.data());
  }
}

STPMessagePtr STPSpecClass::sendAndAwait(const STPOutgoing& outgoing, STPFields fields, RetryHandler* rt,
                                         RetryCondition* condition, STPStatus* status) {
  // A handler that runs during the send may detach the endpoint, but the wait must follow on the same transport.
  const Ref<STPTransport> connection = transport;
  const int serial = connection->sendMessage(composeMessage(outgoing, fields).get(), rt, status);
  if (!finishSend(&sendTable[outgoing.row], true, rt, condition, serial)) return nullptr;

  const BusyScope busy(busyCount);
  return connection->awaitResponse(serial, rt, condition, status);
}

bool STPSpecClass::request(const STPOutgoing& outgoing, STPFields fields, RetryHandler* rt, STPStatus* status) {
  STP_RetryCondition condition(this);
  const STPMessageSpec& row = sendTable[outgoing.row];
  if (!send(&row, true, &rt, &condition, status)) return false;

  ORXLog_ScopeBegin(&Stack, sendTraceNames[outgoing.row].get());
  const STPMessagePtr reply = sendAndAwait(outgoing, fields, rt, &condition, status);
  if (reply) {
    logTrafficMarker(false);
    decodeFields(*reply, fields, STPField::kInReply);
  }
  ORXLog_ScopeEnd(&Stack);

  if (reply) log_fields(audible(recvLog), this, "RECV: ", row.name, fields, STPField::kInReply);
  return reply != nullptr;
}

void STPSpecClass::post(const STPOutgoing& outgoing, STPFields fields, bool sendNow, RetryHandler* rt,
                        STPStatus* status) {
  STP_RetryCondition condition(this);
  const STPMessageSpec& row = sendTable[outgoing.row];
  if (!send(&row, sendNow, &rt, &condition, status)) return;

  ORXLog_ScopeBegin(&Stack, sendTraceNames[outgoing.row].get());
  const STPMessagePtr message = composeMessage(outgoing, fields);
  if (sendNow) {
    transport->sendMessage(message.get(), rt, status);
  } else {
    enqueue(*message).copyTo(status);
  }
  ORXLog_ScopeEnd(&Stack);
  finishSend(&row, sendNow, rt, &condition, kUncheckedSerial);
}

STPStatus STPSpecClass::enqueue(STPMessage& message) const {
  return transport->enqueueMessage(&message) != 0 ? STPStatus{} : *transport->getStatus();
}

void STPSpecClass::beginServing(int row, STPMessage& message, STPFields fields) {
  decodeFields(message, fields, STPField::kInRequest);
  ORXLog_ScopeBegin(&Stack, recvTraceNames[row].get());
  log_fields(audible(recvLog), this, "RECV: ", getRecvMessageName(row), fields, STPField::kInRequest);
}

void STPSpecClass::finishServing(int row, STPMessage* reply, STPFields fields) {
  if (reply) {
    encode_fields(*reply, fields, STPField::kInReply);
    log_fields(audible(sendLog), this, "REPLY: ", getRecvMessageName(row), fields, STPField::kInReply);
  }
  ORXLog_ScopeEnd(&Stack);
}
