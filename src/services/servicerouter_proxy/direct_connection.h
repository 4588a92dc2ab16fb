// A service connection on a socket of its own between two plugins, past the router.
#pragma once

#include <cstdint>
#include <memory>

#include "shared/owners/ref.h"
#include "shared/stp_transport/stp_log.h"
#include "shared/stp_transport/stp_socket_listener.h"

class ServiceRouter_Proxy;

// Serves the transport from the global event loop. While that listens, it accepts the first caller and logs the
// outcome.
//
// It starts with one reference. Deleting it while one is left is fatal.
class DirectConnect_STPSocketListener : public STPSocketListener {
 public:
  // Keeps all three alive. The log may be null.
  DirectConnect_STPSocketListener(STPTransport* transport, ServiceRouter_Proxy* proxy, STPLog* log);
  ~DirectConnect_STPSocketListener() override;

  DirectConnect_STPSocketListener* addRef();
  void release();

  void onReadable() override;

 private:
  void acceptPeer();

  Ref<ServiceRouter_Proxy> proxy;
  int32_t refCount = 1;
  Ref<STPLog> log;
};

// Owns a direct connection, which may be null: closes its transport, then drops a reference to its listener.
struct DirectConnectionClose {
  void operator()(DirectConnect_STPSocketListener* listener) const;
};
using DirectConnection = std::unique_ptr<DirectConnect_STPSocketListener, DirectConnectionClose>;
