// The connections that the host has opened through the library's exports.
//
// Whenever the library calls the host, the host may call any export, shutdownService included. So whatever is still
// needed after such a call is held by a reference, or looked up again.
#pragma once

#include <map>
#include <memory>

#include "shared/libcxxutil/ut_idle/listeners.h"
#include "shared/owners/ref.h"
#include "shared/owners/ref_counted.h"
#include "shared/stp_transport/stp_specclass.h"

// A function that one side of a connection hands to the other, with the argument to call it with. Calling a null one
// does nothing.
struct PeerCallback {
  void operator()() const {
    if (function) function(argument);
  }

  void (*function)(int) = nullptr;
  int argument = 0;
};

// What one side of a connection publishes: the addresses of its output buffer's fields, and its wake function.
struct ConnectionEnd {
  int* start = nullptr;
  int* length = nullptr;
  int* capacity = nullptr;
  char** buffer = nullptr;
  PeerCallback wake;
};

// Keeps a connection moving while the global event loop runs. Having no socket, it is called on every pass.
class HostFuncListener : public SocketListener {
 public:
  // Registers itself for as long as it lives.
  HostFuncListener(PeerCallback hostRead, STPTransport* transport);
  HostFuncListener(const HostFuncListener&) = delete;
  HostFuncListener& operator=(const HostFuncListener&) = delete;
  ~HostFuncListener() override;

  bool hasSocket() override { return false; }
  int32_t getSocket() override { return -1; }
  bool wantsRead() override { return true; }
  bool wantsWrite() override { return false; }
  bool hasPendingWork() override { return false; }
  bool isDead() override { return false; }

  // Lets the host take the library's output, then handles the host's.
  void onReadable() override;
  void onWritable() override {}
  void onPendingWork() override {}
  void onDead() override {}

 private:
  PeerCallback host_read_;
  Ref<STPTransport> transport_;
};

// One open connection.
class SharedObjectServiceHandle {
 public:
  SharedObjectServiceHandle(STPSpecClass* service, std::unique_ptr<HostFuncListener> listener, PeerCallback hostRead);

  // Ends the connection at once, even when a request that is being served keeps the service alive for a while.
  ~SharedObjectServiceHandle();

  STPSpecClass* getService() const { return service_.get(); }
  void callHost() const { host_read_(); }

 private:
  std::unique_ptr<HostFuncListener> listener_;
  Ref<STPSpecClass> service_;
  PeerCallback host_read_;
};

// Ids count from 1, and one table never gives an id twice.
class SharedObjectServiceTable : public RefCounted {
 public:
  // Connects a new service of the factory with that name to the host, and fills in `library`. Returns its id, or -1.
  int addService(const char* serviceName, const ConnectionEnd& host, PeerCallback hostRead, ConnectionEnd& library);

  // False for an unknown id.
  bool removeService(int id);

  int count() const { return static_cast<int>(services_.size()); }

  // Null for an unknown id. No reference is added.
  STPSpecClass* findService(int id) const;
  STPTransport* findTransport(int id) const;

  // Handles the host's pending bytes, if it has any, and then has it take output that is still pending.
  void driveIdle(int id);

 private:
  using ServiceHandleMap = std::map<int, SharedObjectServiceHandle>;

  int last_id_ = 0;
  ServiceHandleMap services_;
};

// Holds one reference. Null until the first initializeService, and again once the last service is shut down.
extern SharedObjectServiceTable* sharedObjectServiceTable;

// Set by the library's first static initialiser. Without it, initializeService refuses to work.
extern bool initCalled;
