// One end of a virtual connection: a pair of route numbers on a transport, and the message tables of one protocol.
//
// The two ends number their messages and tags independently. Each sends its receive table and tag list, and maps the
// other's onto its own by name; until the peer's has come, nothing else can be sent. A protocol derives from
// STPSpecClass, hands its tables to the constructor, sends through request() and post(), and answers through serve().
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "shared/libcxxutil/ut_retryhandler.h"
#include "shared/orxlog/orxlog.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/ref.h"
#include "shared/owners/ref_counted.h"
#include "shared/stp_transport/stp_field.h"
#include "shared/stp_transport/stp_log.h"
#include "shared/stp_transport/stp_transport.h"

// Row flags, besides STP_FLAG_REPLY_WANTED and STP_FLAG_ONE_WAY, and on receive rows STP_FLAG_NESTED_ONLY and
// STP_FLAG_ANYTIME, which count as if the packet had carried them.
constexpr uint32_t STP_SPEC_FOREGROUND = 0x80;    // Ask for the foreground before the handler runs.
constexpr uint32_t STP_SPEC_NO_SEND_LOG = 0x100;  // Sending it writes no log lines.

// A negotiation flag: this end also takes messages that are not in its table, and recognises them by name.
constexpr uint32_t kSTPAcceptsUnlistedMessages = 0x1;

// A row of a message table.
struct STPMessageSpec {
  const char* name = nullptr;
  const char* fmt = nullptr;  // The schema text.
  int32_t id = 0;             // The row's position. Negotiation gives send rows the peer's id, or -1, and flags.
  uint32_t flags = 0;
};

// One side of a protocol. The texts and tables are static, and each table is sorted by name in strcmp order.
struct STPProtocol {
  const char* groupName = nullptr;
  const char* roleName = "";  // The peer misreads an empty one.
  const char* vstamp = "";
  uint32_t flags = 0;
  std::span<const char* const> tags;  // Binary protocols only.
  std::span<const STPMessageSpec> recvTable;
  std::span<const STPMessageSpec> sendTable;
};

// A message to send: its position in the send table, and the type and flags of its header.
struct STPOutgoing {
  int row = 0;
  int type = STP_TYPE_ASCII;  // A text body begins with the row's name.
  uint32_t flags = 0;
};

class STPSpecClass_HandleMessages;

// Reference counted: create it with make_ref. It stays alive while it sends, waits or handles a message, and while the
// transport holds back a message for it.
class STPSpecClass : public RefCounted {
 public:
  int getNumRefs() const { return refCount(); }

  // Takes a reference on the transport, in place of any earlier one; null detaches. A route number of 0 means the
  // protocol's default. `marker` is the value of the traffic markers in the host's log.
  void attach(STPTransport* newTransport, int local, int remote, int marker);

  STPTransport* getTransport() const { return transport.get(); }
  int getLocalRN() const { return localRN; }
  int getRemoteRN() const { return remoteRN; }
  const char* getGroupName() const { return protocol.groupName; }
  const char* getInstanceName() const { return instanceName.get(); }
  bool isAttached() const { return attached; }

  // The sends, waits and deliveries in progress.
  int getBusyCount() const { return busyCount; }

  // ---- The handler for sends that are given none. The setters take ownership; null is fatal. Once setRetryHandler has
  // been called, default handlers are discarded.

  virtual void setRetryHandler(RetryHandler* rt);
  virtual RetryHandler* getRetryHandler() { return retryHandler.get(); }
  void setDefaultRetryHandler(RetryHandler* rt);

  // ---- Logs. The endpoint keeps a reference on each. By default lines reach only the host's log.

  void setLog(STPLog* log);                                // Both; null restores the default.
  void setSendLog(STPLog* log) { sendLog = retain(log); }  // Null means no lines.
  void setRecvLog(STPLog* log) { recvLog = retain(log); }
  STPLog* getSendLog() const { return sendLog.get(); }
  STPLog* getRecvLog() const { return recvLog.get(); }
  void setLogsGrowable(bool growable);
  void setLogMarker(int marker) { logMarker = marker; }
  void logTrafficMarker(bool sending) const { ORXLog_Marker(logMarker, !sending); }

  // ---- The two directions of the virtual connection

  void markSendDown() { sendUp = false; }
  void markReceiveDown() { recvUp = false; }
  void setConnectionDown();  // Calls onConnectionDown, unless both were down already.
  bool isSendDown() const { return !sendUp; }
  bool isReceiveDown() const { return !recvUp; }
  bool isConnectionDown() const { return !sendUp && !recvUp; }

  // ---- Negotiation. A wait with a null handler has no time limit.

  // sendNegotiate with a flush, then awaitTags.
  void negotiate(RetryHandler* rt, STPStatus* status);
  void sendNegotiate(bool flush, RetryHandler* rt, STPStatus* status);
  void awaitTags(RetryHandler* rt, STPStatus* status);
  void receiveNegotiate(STPMessage* message);

  // Without any exchange, for a peer that is known to number everything as this end does.
  void applyIdentityNegotiation();
  void negotiateIdentity(RetryHandler* /*rt*/) { applyIdentityNegotiation(); }

  bool isNegotiated() const { return negotiated; }
  const char* getPeerName() const { return peerName.get(); }  // Both are null before negotiation.
  const char* getPeerVstamp() const { return peerVstamp.get(); }

  // For each own tag, the peer's number for it, or kSTPNoTag.
  const int32_t* getTagMap() const { return tagMap.data(); }

  // Replaces the schema texts of the send rows and extra rows by the peer's.
  void requestInterface(RetryHandler* rt, STPStatus* status);
  void receiveInterfaceRequest(STPMessage* message, STPMessage* reply);
  bool hasPeerInterface() const { return interfaceReceived; }

  // A rendezvous: returns once the peer has called it too.
  void synchronize(RetryHandler* rt, STPStatus* status);
  void receiveSynchronize();

  // ---- Tables

  int getRecvMessageCount() const { return static_cast<int>(protocol.recvTable.size()); }
  const char* getRecvMessageName(int index) const;  // "" outside the table.

  // The id of a receive row, or -1.
  int findRecvMessageId(const char* name) const;
  int findRecvMessageIdN(const char* text, int length) const;

  // A send row, else an extra row (a message that only the peer knows; valid until the next negotiation), else null.
  STPMessageSpec* findSendEntry(const char* name);
  STPMessageSpec* findSendEntryN(const char* text, int length);

  // ---- Whole exchanges, with their checks, trace scopes and log lines. A null `rt` means the endpoint's own handler.

  // Sends the kInRequest fields, waits, and decodes the reply into the kInReply ones. Returns whether a reply came;
  // otherwise those variables are untouched and `status` says why.
  bool request(const STPOutgoing& outgoing, STPFields fields, RetryHandler* rt, STPStatus* status);

  // Sends a one-way message at once, or only queues it.
  void post(const STPOutgoing& outgoing, STPFields fields, bool sendNow, RetryHandler* rt, STPStatus* status);

  // Serves a message of a receive row: decodes the kInRequest fields, calls `handler()`, and encodes the kInReply ones
  // into `reply` unless that is null. The name at the start of a text body must have been read.
  template <typename Handler>
  void serve(int row, STPMessage* message, STPMessage* reply, STPFields fields, Handler&& handler) {
    beginServing(row, *message, fields);
    handler();
    finishServing(row, reply, fields);
  }

  // ---- The steps of a send, for callers that build their own message

  // Whether the row may be sent. If so, a SEND line has been begun for the caller to end, a null `*pRt` has become the
  // endpoint's handler, and finishSend must follow. With `awaitsReply` the endpoint is busy, and the condition is
  // installed, until then.
  bool send(const STPMessageSpec* row, bool awaitsReply, RetryHandler** pRt, RetryCondition* condition,
            STPStatus* status);

  // Returns whether `serial` is not 0. A sender that does not care passes -1.
  bool finishSend(const STPMessageSpec* row, bool awaitsReply, RetryHandler* rt, RetryCondition* condition, int serial);

  // Runs the handler for a received packet and sends its reply. False when it must be held back.
  bool deliverMessage(STPMessage* message, int type, int id);

  // Drops the messages that are held back for this endpoint, and the reference that they keep on it. A closed transport
  // never offers them again, so without this the endpoint and the transport would keep each other alive.
  void discardHeldBackMessages();

  // Lets every process set the foreground window.
  static void allowForegroundWindow();

 protected:
  explicit STPSpecClass(const STPProtocol& tables = {});
  ~STPSpecClass() override;

  virtual void onConnectionDown() {}
  virtual int defaultLocalRN() = 0;
  virtual int defaultRemoteRN() = 0;

  // Round each call of the three handlers.
  virtual void beforeDispatch() {}
  virtual void afterDispatch() {}

  // `id` is whatever the peer sent, or for -1 the row that a text body's first word names, if any. `reply` is null when
  // none is wanted. The defaults warn.
  virtual void handleAsciiMessage(STPMessage* message, STPMessage* reply, int id);
  virtual void handleBinaryMessage(STPMessage* message, STPMessage* reply, int id);
  virtual uint8_t handleCommandMessage(STPMessage* message, STPMessage* reply, int id, int action);

 private:
  // A row whose texts may come from the peer.
  struct OwnedRow : STPMessageSpec {
    GenString ownedName;
    GenString ownedFmt;
  };

  // Extension points.
  static void onConstruct() {}
  static void onDestruct() {}

  STPLog* audible(const Ref<STPLog>& log) const;
  STPLog* sendLogFor(const STPMessageSpec& row) const;

  STPStatus checkSend(const STPMessageSpec& row) const;
  STPMessagePtr composeMessage(const STPOutgoing& outgoing, STPFields fields);
  STPMessagePtr sendAndAwait(const STPOutgoing& outgoing, STPFields fields, RetryHandler* rt, RetryCondition* condition,
                             STPStatus* status);
  STPStatus enqueue(STPMessage& message) const;
  void decodeFields(STPMessage& message, STPFields fields, STPField::Carrier carrier) const;
  void beginServing(int row, STPMessage& message, STPFields fields);
  void finishServing(int row, STPMessage* reply, STPFields fields);

  const STPMessageSpec* classify(STPMessage& message, int type, int id) const;
  void noteDelivery(const char* format, const STPMessageSpec* row, const STPMessage& message) const;
  void holdBack(STPMessage& message, const STPMessageSpec* row);
  void finishHeldBack(const STPMessage& message, const STPMessageSpec* row);
  void dispatch(STPMessage* message, STPMessage* reply, int type, int id);
  void dispatchControl(STPMessage* message, STPMessage* reply, int id);
  void dispatchCommand(STPMessage* message, STPMessage* reply, int id);

  const char* groupNameForLog() const;
  STPMessagePtr createControlMessage(int id, uint32_t headerFlags) const;
  STPStatus waitUntil(const bool& flag, RetryHandler* rt);
  void describeSelf(STPMessage& message) const;
  void mapPeerTags(STPMessage& message);
  void mapPeerMessages(STPMessage& message);
  void adoptPeerSchemas(STPMessage& reply);

  STPProtocol protocol;
  std::vector<OwnedRow> sendTable;
  std::vector<OwnedRow> extraTable;
  std::vector<int32_t> tagMap;
  std::vector<GenString> recvTraceNames;
  std::vector<GenString> sendTraceNames;

  GenString instanceName;
  GenString peerName;
  GenString peerVstamp;
  uint32_t peerFlags = 0;

  bool attached = false;
  bool negotiated = false;
  bool interfaceReceived = false;
  bool syncReceived = false;
  bool sendUp = true;
  bool recvUp = true;
  int busyCount = 0;
  int delayedCount = 0;  // While it is above 0, the endpoint holds a reference on itself.

  Ref<STPTransport> transport;
  std::unique_ptr<STPSpecClass_HandleMessages> listener;  // Registered with the transport, so it must end first.
  int localRN = 0;
  int remoteRN = 0;

  std::unique_ptr<RetryHandler> retryHandler;
  bool retryHandlerFromUser = false;

  Ref<STPLog> defaultLog;
  Ref<STPLog> sendLog;
  Ref<STPLog> recvLog;
  int logMarker = 0;
};

// Ends a wait once both directions of an endpoint are down. Keeps the endpoint alive.
class STP_RetryCondition : public RetryCondition {
 public:
  explicit STP_RetryCondition(STPSpecClass* endpoint) : spec(retain(endpoint)) {}

  bool isRetryAllowed() override { return !spec->isConnectionDown(); }

 private:
  Ref<STPSpecClass> spec;
};
