#include "services/servicerouter_proxy/direct_connection.h"

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/genout/genout.h"

DirectConnect_STPSocketListener::DirectConnect_STPSocketListener(STPTransport* transport, ServiceRouter_Proxy* proxy,
                                                                 STPLog* log)
    : STPSocketListener(transport), proxy(retain(proxy)), log(retain(log)) {}

DirectConnect_STPSocketListener::~DirectConnect_STPSocketListener() {
  if (refCount != 0) gen_fatal(1, "Improper use of reference counting on DirectConnect object.\n");
}

DirectConnect_STPSocketListener* DirectConnect_STPSocketListener::addRef() {
  ++refCount;
  return this;
}

void DirectConnect_STPSocketListener::release() {
  if (--refCount <= 0) delete this;
}

void DirectConnect_STPSocketListener::onReadable() {
  // A handler may drop the connection that its message came over.
  const auto keep_alive = retain(this);
  getTransport()->handleRead(nullptr);
  if (getTransport()->isListening()) acceptPeer();
}

void DirectConnect_STPSocketListener::acceptPeer() {
  STPStatus status;
  const bool accepted = getTransport()->tryAccept(true, &status);
  if (!log) return;

  log->logStart(proxy.get());
  if (accepted && status.ok()) {
    log->append("Accepted direct connection.\n");
  } else {
    log->append("Failed to accept direct connection");
    if (!status.ok()) log->printf(": Error code %d", status.code);
    if (!status.ok() && status.message) log->printf(": %s", status.message);
    log->append(".\n");
  }
  log->logEnd(proxy.get());
}

void DirectConnectionClose::operator()(DirectConnect_STPSocketListener* listener) const {
  listener->getTransport()->close(nullptr);
  listener->release();
}
