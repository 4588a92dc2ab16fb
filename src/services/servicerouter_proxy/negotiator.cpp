#include "services/servicerouter_proxy/negotiator.h"

#include <algorithm>

#include "services/flash/service_factory.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"

Negotiator::~Negotiator() { stopIdling(); }

void Negotiator::add(STPSpecClass* service, int32_t requestingPluginId, ServiceFactory* factory) {
  PendingNegotiation entry{Ref<STPSpecClass>::adopt(service), requestingPluginId, factory};
  if (IdleNotifier* notifier = IdleNotifier::getGlobalNotifier()) notifier->addIdler(this);

  STPStatus status;
  service->sendNegotiate(false, nullptr, &status);
  if (status.ok()) {
    queue.push_back(std::move(entry));
  } else {
    gen_warning("failed to negotiate - %s\n", status.message);
  }
}

void Negotiator::onIdle(IdleNotifier* /*notifier*/) {
  // A factory's hook may add entries, run a pass of its own, or shut the proxy down.
  const auto keep_alive = retain(proxy);
  while (true) {
    const auto over = std::ranges::find_if(queue, &PendingNegotiation::isOver);
    if (over == queue.end()) break;
    const PendingNegotiation entry = std::move(*over);
    queue.erase(over);
    conclude(entry);
  }
  if (queue.empty()) stopIdling();
}

void Negotiator::conclude(const PendingNegotiation& entry) {
  STPSpecClass* service = entry.service.get();
  if (service->isConnectionDown()) {
    entry.factory->localServiceConnected(service);
    proxy->removeIncomingConnection(service);
  } else {
    std::unique_ptr<ServiceConnectionRecord> record(proxy->takeIncomingRecord(service));
    entry.factory->localServiceConnected(service);
    if (record && !service->isConnectionDown()) {
      proxy->addOutgoingRecord(record.release());
      ++proxy->localServiceCount;
    }
  }
  proxy->localServiceConnected = true;
}

void Negotiator::stopIdling() {
  if (IdleNotifier* notifier = IdleNotifier::existingGlobalNotifier()) notifier->removeIdler(this);
}
