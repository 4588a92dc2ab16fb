// One end of a byte stream that carries packets: a TCP socket, or a pair of buffers shared with a peer in this process.
//
// Everything runs on one thread, and re-entry is the normal case: a wait reads packets, whose handlers send and wait in
// turn. One process-wide message depth and one conversation stack decide which packets may interrupt a wait; the others
// are held back and offered again at the start of each later framing pass.
//
// Operations keep their outcome in the transport's own status and copy it into the caller's at their end. A wait with a
// null retry handler has no time limit.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "shared/libcxxutil/containers/ut_splay.h"
#include "shared/owners/ref.h"
#include "shared/owners/ref_counted.h"
#include "shared/stp_transport/stp_message.h"
#include "shared/stp_transport/stp_status.h"
#include "shared/stp_transport/transport/stream_buffer.h"

class RetryCondition;
class RetryHandler;
class STPTransport;

constexpr int kSTPBufferSize = 32768;

// The longest that one step of a wait blocks on a socket.
constexpr int kSTPServiceStepMs = 10000;

// Receives the packets that a transport routes to it. The transport keeps them, and never deletes a listener.
class ResponseListener {
 public:
  // False means not now: the packet is held back. `sole` says that nobody else will see the packet.
  virtual bool deliver(STPMessage* message, bool sole) = 0;
  virtual const char* getGroupName() = 0;
  virtual const char* getMessageName(STPMessage* message) = 0;

 protected:
  ~ResponseListener() = default;
};

struct STPListenerKey {
  int srcRN = 0;
  int dstRN = 0;
  int type = 0;

  bool operator==(const STPListenerKey&) const = default;
  bool operator<(const STPListenerKey& other) const {
    return std::tie(srcRN, dstRN, type) < std::tie(other.srcRN, other.dstRN, other.type);
  }
};

using ResponseListenerMap = std::multimap<STPListenerKey, ResponseListener*>;

// Chooses the packets that a transport relays to another one, unread.
class STPForwardingResolver {
 public:
  // Null keeps the packet. No reference is taken on the result.
  virtual STPTransport* findTransport(int dstRN) = 0;

 protected:
  ~STPForwardingResolver() = default;
};

// An entry of the conversation stack: a message that is being handled, or whose reply is awaited.
struct STPConversation {
  uint16_t nodeId = 0;
  uint16_t seq = 0;
  uint16_t depth = 0;
  uint32_t flags = 0;
  STPConversation* next = nullptr;

  // As in a packet's header.
  uint32_t word() const { return uint32_t{nodeId} << 16 | seq; }
};

// A received sync packet.
struct STPSyncMark {
  int srcRN = 0;
  int dstRN = 0;

  bool operator==(const STPSyncMark&) const = default;
};

class STPTransport final : public RefCounted {
 public:
  using WakeFunction = void (*)(int);

  // Neither connected nor listening. Create it with make_ref.
  explicit STPTransport(int bufferSize = kSTPBufferSize);

  int getRefCount() const { return refCount(); }
  STPStatus* getStatus() { return &_status; }

  // Ids count from 1 and are never used again. Null for an id that no living transport has.
  static STPTransport* findById(int id);

  static void registerLive(STPTransport* transport);
  static void unregisterLive(STPTransport* transport);
  static bool anyLive();

  // ---- State

  bool isConnected() const { return _connected; }
  bool isListening() const { return _listening; }
  bool isDead() const { return !_connected && !_listening; }
  bool isInProcess() const { return _in_process; }
  bool hasPendingOutput() const { return _connected && _output.len > 0; }
  bool hasDelayedPackets() const { return !_delayed.empty(); }
  bool wantsWrite() const { return !_in_process && hasPendingOutput(); }
  bool wantsRead() const;

  // Whether a framing pass has something to do without further input.
  bool hasPendingWork() const;

  // Whether anything was ever enqueued. Stores the last packet's type and id through the pointers that are not null.
  bool getLastSent(int* type, int* id) const;

  // Ends a connection, dropping its buffered bytes and replies. Always succeeds. A listening transport keeps listening.
  void close(STPStatus* status);
  void resetConnection();

  // ---- Connecting in process. Each side reads the other's output buffer through the addresses of its four fields,
  // then sets its length and start to 0. The addresses must stay valid until this side is closed.

  // `wake`, unless null, is called with `wakeArg` after each send. Returns true.
  bool attachPeerBuffers(bool ignored, int* peerOutStart, int* peerOutLen, int* peerOutCapacity, char** peerOutBuf,
                         WakeFunction wake, int wakeArg);
  void getOutputBuffer(int** start, int** len, int** capacity, char*** buf);

  // What the peer calls after its own sends: wakeById and this transport's id. False, null and 0 if it is not
  // registered.
  bool getWakeCallback(WakeFunction* wake, int* id) const;
  static void wakeById(int id);

  // Cross-wire two transports, new or existing, without wake functions. False when an argument is null.
  static bool createInProcessPair(STPTransport** a, STPTransport** b);
  static bool connectInProcess(STPTransport* a, STPTransport* b);

  // ---- Connecting over TCP

  void connect(const char* host, int port, STPStatus* status);

  // Takes over a connected, non-blocking socket.
  void bindFD(int socket, STPStatus* status);

  // Wait for one client. After a time-out the transport is still listening.
  void listen(int port, RetryHandler* rt, STPStatus* status);
  void listenOnFD(int listenSocket, bool closeListenSocket, RetryHandler* rt, STPStatus* status);

  // Takes over a listen socket without waiting. Once handleRead has been told that it is readable, tryAccept ends the
  // listening, successfully or not, and closes the listen socket or leaves it to the caller.
  void startListenOnFD(int listenSocket, STPStatus* status);
  bool tryAccept(bool closeListenSocket, STPStatus* status);

  // Waits for one client and serves it until the connection ends.
  void serveOnPort(int port, STPStatus* status);

  // The connected socket, else the listen socket, else -1.
  int getSocket() const;
  void setCloseWithoutShutdown() { _close_without_shutdown = true; }

  // Dotted texts that last until the next such call or close; null without a connected socket. The host address of a
  // peer at 127.0.0.1 is this machine's own address, or its name when that does not resolve.
  const char* getPeerAddress(bool useCache);
  const char* getPeerHostAddress(bool useCache);
  const char* getLocalAddress(bool useCache);

  // Bare sockets. These work only while some transport lives. Failure gives 0, except that acceptClient gives -1.
  static int connectToServer(const char* host, int port, STPStatus* status);
  static int getListenSocket(int port, STPStatus* status, bool loopbackOnly);
  static int getAnyPortListenSocket(int* port, STPStatus* status, bool loopbackOnly);
  static int acceptClient(int listenSocket, bool closeListenSocket, STPStatus* status);
  static void closeSocket(int socket, bool skipShutdown);
  static void closeListenSocket(int socket, STPStatus* status);

  // The status text for a receive that failed with the current socket error.
  static const char* readErrorText();

  // Writes to standard error, after the program's name.
  static void printError(const char* format, ...);

  // ---- Sending. The message stays the caller's. The result is its serial, or 0 on failure.

  // A request in the current conversation, one level deeper, or at the start of a new one.
  static STPMessagePtr createMessage(int srcRN, int dstRN, int type, int id, uint32_t flags);
  static constexpr auto& createBinaryMessage = createMessage;

  // A reply in the current conversation, at its depth.
  static STPMessagePtr createReply(int srcRN, int dstRN, int replyTo, uint32_t flags);
  static constexpr auto& createBinaryReply = createReply;

  // Appends to the output, even of a closed transport. Sets the status only on failure, or when so much is pending that
  // it writes some.
  int enqueueMessage(STPMessage* message);

  // Enqueues, then wakes the peer or writes up to `maxWriteRounds` times without waiting.
  int enqueueAndFlush(STPMessage* message, int maxWriteRounds, STPStatus* status);

  // Enqueues, then wakes the peer or waits until all output is written. Test the result: after a wake the status is
  // whatever the transport last recorded. Unless it fails or the message is one-way, awaitResponse must follow.
  int sendMessage(STPMessage* message, RetryHandler* rt, STPStatus* status);

  // Serves the connection until the reply to `serial` has come; null when it does not. `condition`, unless null, is
  // installed in `rt` meanwhile.
  STPMessagePtr awaitResponse(int serial, RetryHandler* rt, RetryCondition* condition, STPStatus* status);

  // A rendezvous below the endpoints: awaitSync sends a sync packet and waits for the one in the opposite direction.
  void sendSync(int srcRN, int dstRN);
  void awaitSync(int srcRN, int dstRN, RetryHandler* rt, STPStatus* status);
  void recordSyncMark(STPMessage* message);
  bool takeSyncMark(int srcRN, int dstRN);

  // ---- Moving bytes. An I/O error or an invalid packet closes the connection.

  // Sends what the socket takes without blocking.
  void handleWrite(STPStatus* status);

  // Takes what has arrived and runs a framing pass. On a listening transport it notes that a client is waiting.
  void handleRead(STPStatus* status);
  void readFromPeer();

  // A framing pass: routes the held-back packets that may now be delivered, then each complete packet of the input.
  void processPackets(STPStatus* status);

  // Waits up to `ms` for the socket, then writes and reads. In process it only reads, at once.
  void serviceOnce(int ms, STPStatus* status);

  // The same for several socket transports, in one wait.
  static void serviceFirst(int ms, const UTSplaySet<STPTransport*>& transports, STPStatus* status);

  // Extension point: a socket call would have blocked, or was interrupted.
  static void noteWouldBlock() {}

  // ---- Routing

  // A null listener is ignored. Several may share a key; their refusals are then ignored.
  void addResponseListener(int srcRN, int dstRN, ResponseListener* listener, int type);
  void removeResponseListener(ResponseListener* listener);

  // Hands a packet to its listeners. Without any, it waits among the replies or the unclaimed requests.
  void routePacket(STPMessagePtr message) { route(std::move(message), 0); }
  static void deliverToListeners(int count, ResponseListenerMap* listeners, const STPListenerKey& key,
                                 STPMessage* message, bool sole);

  // Routes the oldest unclaimed request with that key again. False when there is none.
  bool routeQueuedPacket(int srcRN, int dstRN, int type);

  // The oldest queued reply to `serial`, or null.
  STPMessagePtr takeReply(int serial);
  void discardReplies();

  // Deletes the held-back packets of one virtual connection.
  void discardDelayedPackets(int srcRN, int dstRN);

  // The resolver is not owned and may be null. A socket transport stops reading while one of its targets is backed up.
  void setForwardingResolver(STPForwardingResolver* resolver) { _forwarding_resolver = resolver; }

  // Moves the complete packet at the front of the input to the target's output.
  void forwardPacket(STPTransport* target, int headerLength, int bodyLength);

  // ---- Nesting, shared by all transports of the process

  // Whether a listener may handle the packet in the midst of what is going on.
  bool mayDeliverNow(const STPMessage* message) const;

  // The node id of the conversations that this process starts.
  static void setConversationNode(int nodeId);

  // The innermost conversation. Outside any, these give a default entry; the second gives it a new sequence number.
  static const STPConversation* currentConversation();
  static const STPConversation* conversationForRequest();

  static void pushConversation(uint32_t conversation, int depth, uint32_t flags);
  static void popConversation();

  // Counts unanswered requests, running deliveries and depth guards. It is fatal to take it below zero.
  static void incrementMessageDepth();
  static void decrementMessageDepth();
  static int getMessageDepth();
  static bool isInMessage() { return getMessageDepth() > 0; }

  // A message begins to count, in both the depth and the conversation stack, and ends.
  static void enterMessage(const STPMessageHeader& header);
  static void leaveMessage();

 private:
  struct HeldBack {
    STPMessagePtr message;
    uint64_t refused_in_pass = 0;  // The framing pass that last offered it again in vain, or 0.
  };

  ~STPTransport() override;

  void enterRegistry();
  void leaveRegistry();
  static void freeConversations();

  bool wakesPeer() const { return _in_process && _wake; }
  void waitStep(RetryHandler* rt);
  bool writeAllOutput(RetryHandler* rt);
  STPMessagePtr waitForReply(int serial, RetryHandler* rt, RetryCondition* condition);

  void failConnection(const STPStatus& failure);
  bool refuseUnlessDead(const char* if_connected, const char* if_listening, STPStatus* status);
  void writeToSocket();
  bool readFromSocket();
  void serviceSocket(int ms);

  bool frameNextPacket();
  void offerHeldBackPackets();
  void route(STPMessagePtr message, uint64_t pass);

  void unblockSources();  // Unless the backlog is still there.
  void unblockFromTargets();

  static inline constinit int _send_loops = 0;     // Socket write loops running; nothing is delivered meanwhile.
  static inline constinit int _strict_awaits = 0;  // Waits for the replies to STP_FLAG_STRICT_AWAIT requests.

  int _id = 0;
  STPStatus _status;
  uint32_t _serial = 1;

  bool _socket_library_started = false;
  bool _listening = false;
  int _listen_socket = -1;
  bool _owns_listen_socket = false;
  bool _accept_pending = false;
  bool _connected = false;
  int _socket = -1;
  bool _close_without_shutdown = false;
  std::string _peer_address;  // The three are empty unless cached.
  std::string _peer_host_address;
  std::string _local_address;

  bool _has_sent = false;
  int _last_type = 0;
  int _last_id = 0;

  STPStreamBuffer _output;
  STPStreamBuffer _input;
  bool _need_more_input = false;  // The input ends in an incomplete packet.

  std::list<STPMessagePtr> _replies;
  std::list<STPMessagePtr> _incoming;  // Requests that found no listener.
  std::list<HeldBack> _delayed;
  std::vector<int> _awaited_serials;
  ResponseListenerMap _listeners;
  std::vector<STPSyncMark> _sync_marks;

  bool _in_process = false;
  int* _peer_out_start = nullptr;
  int* _peer_out_len = nullptr;
  int* _peer_out_capacity = nullptr;
  char** _peer_out_buf = nullptr;
  WakeFunction _wake = nullptr;
  int _wake_arg = 0;

  STPForwardingResolver* _forwarding_resolver = nullptr;
  std::set<STPTransport*> _forwarding_blocked_by_set;  // Targets whose backlog keeps this transport from reading.
  std::set<STPTransport*> _forwarding_blocking_set;    // Sources that this transport's backlog keeps from reading.
};

// Raises the message depth around a wait outside the transport, if it is `active` and a transport lives at that moment.
class [[nodiscard]] STPMessageDepthGuard {
 public:
  explicit STPMessageDepthGuard(bool active) : raised(active && STPTransport::anyLive()) {
    if (raised) enter();
  }
  STPMessageDepthGuard(const STPMessageDepthGuard&) = delete;
  STPMessageDepthGuard& operator=(const STPMessageDepthGuard&) = delete;
  ~STPMessageDepthGuard() {
    if (raised) leave();
  }

 private:
  static void enter() { STPTransport::incrementMessageDepth(); }
  static void leave() { STPTransport::decrementMessageDepth(); }

  bool raised = false;
};
