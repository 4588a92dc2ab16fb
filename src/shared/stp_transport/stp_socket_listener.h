#pragma once

#include "shared/libcxxutil/ut_idle/listeners.h"
#include "shared/owners/ref.h"
#include "shared/stp_transport/stp_transport.h"

// Lets the global event loop serve a socket transport, from construction until the transport dies or the listener ends.
// Keeps the transport alive. Failures stay in the transport's own status.
class STPSocketListener : public SocketListener {
 public:
  explicit STPSocketListener(STPTransport* watched);
  STPSocketListener(const STPSocketListener&) = delete;
  STPSocketListener& operator=(const STPSocketListener&) = delete;
  ~STPSocketListener() override;

  STPTransport* getTransport() const { return transport.get(); }

  bool hasSocket() override { return !transport->isDead() && !transport->isInProcess(); }
  int getSocket() override { return transport->getSocket(); }
  bool wantsRead() override { return transport->wantsRead(); }
  bool wantsWrite() override { return transport->wantsWrite(); }
  bool hasPendingWork() override { return transport->hasPendingWork(); }
  bool isDead() override { return transport->isDead(); }

  void onReadable() override { transport->handleRead(nullptr); }
  void onWritable() override { transport->handleWrite(nullptr); }
  void onPendingWork() override { transport->processPackets(nullptr); }
  void onDead() override { unregister(); }

 private:
  void unregister();

  Ref<STPTransport> transport;
};
