#include "services/flash/service_table.h"

#include <utility>

#include "services/flash/service_factory.h"
#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"

namespace {

constexpr int kServiceRN = 2;
constexpr int kHostRN = 1;

}  // namespace

HostFuncListener::HostFuncListener(PeerCallback hostRead, STPTransport* transport)
    : host_read_(hostRead), transport_(retain(transport)) {
  if (IdleNotifier* notifier = IdleNotifier::getGlobalNotifier()) notifier->addSocketListener(this);
}

HostFuncListener::~HostFuncListener() {
  if (IdleNotifier* notifier = IdleNotifier::getGlobalNotifier()) notifier->removeSocketListener(this);
}

void HostFuncListener::onReadable() {
  const Ref<STPTransport> transport = transport_;
  host_read_();
  if (transport->isConnected() && transport->wantsRead()) transport->handleRead(nullptr);
}

SharedObjectServiceHandle::SharedObjectServiceHandle(STPSpecClass* service, std::unique_ptr<HostFuncListener> listener,
                                                     PeerCallback hostRead)
    : listener_(std::move(listener)), service_(retain(service)), host_read_(hostRead) {}

SharedObjectServiceHandle::~SharedObjectServiceHandle() {
  // Closing ends the waits on the host's buffer, but a closed transport would still wake the host for a last reply.
  service_->markSendDown();
  if (STPTransport* transport = service_->getTransport()) transport->close(nullptr);
  service_->discardHeldBackMessages();
}

int SharedObjectServiceTable::addService(const char* serviceName, const ConnectionEnd& host, PeerCallback hostRead,
                                         ConnectionEnd& library) {
  if (!globalServiceFactoryList) return -1;

  Ref<STPTransport> transport = make_ref<STPTransport>(kSTPBufferSize);
  transport->attachPeerBuffers(false, host.start, host.length, host.capacity, host.buffer, host.wake.function,
                               host.wake.argument);
  transport->getOutputBuffer(&library.start, &library.length, &library.capacity, &library.buffer);
  if (!transport->getWakeCallback(&library.wake.function, &library.wake.argument)) return -1;

  ServiceFactory* factory = globalServiceFactoryList->findByName(serviceName);
  if (!factory) return -1;
  auto service = Ref<STPSpecClass>::adopt(factory->createService(transport.get(), kServiceRN, kHostRN));
  if (!service) return -1;

  const int id = ++last_id_;
  services_.try_emplace(id, service.get(), std::make_unique<HostFuncListener>(hostRead, transport.get()), hostRead);

  // Any further reference would keep the connection alive after its shutdown.
  const STPSpecClass* conn = service.get();
  const STPTransport* t = transport.get();
  service.reset();
  transport.reset();
  ASSERT(conn->getNumRefs() == 1, "conn->getNumRefs() == 1");
  ASSERT(t->getRefCount() == 2, "t->getRefCount() == 2");
  return id;
}

bool SharedObjectServiceTable::removeService(int id) { return !services_.extract(id).empty(); }

STPSpecClass* SharedObjectServiceTable::findService(int id) const {
  const auto found = services_.find(id);
  return found == services_.end() ? nullptr : found->second.getService();
}

STPTransport* SharedObjectServiceTable::findTransport(int id) const {
  const STPSpecClass* service = findService(id);
  return service ? service->getTransport() : nullptr;
}

void SharedObjectServiceTable::driveIdle(int id) {
  const Ref<STPTransport> transport = retain(findTransport(id));
  if (!transport || !transport->wantsRead()) return;

  const Ref<SharedObjectServiceTable> keep_alive = retain(this);
  transport->handleRead(nullptr);

  const auto still_open = services_.find(id);
  if (still_open != services_.end() && transport->hasPendingOutput()) still_open->second.callHost();
}
