#pragma once

#include <cstdint>
#include <vector>

#include "shared/libcxxutil/ut_idle/listeners.h"
#include "shared/owners/ref.h"
#include "shared/stp_transport/stp_specclass.h"

class ServiceFactory;
class ServiceRouter_Proxy;

// Sees the negotiation of provided services through. They are created inside an event from the router, which cannot
// wait for the requester's tables; so the global notifier's idle passes establish each connection once those have come.
class Negotiator final : public Idler {
 public:
  // The proxy owns the negotiator.
  explicit Negotiator(ServiceRouter_Proxy* proxy) : proxy(proxy) {}
  Negotiator(const Negotiator&) = delete;
  Negotiator& operator=(const Negotiator&) = delete;
  ~Negotiator();

  // Takes over the caller's reference to the service, which has an incoming record, and queues its tables. When that
  // fails it warns, and the service stays unwatched.
  void add(STPSpecClass* service, int32_t requestingPluginId, ServiceFactory* factory);

  // Tells the factory of each service that is negotiated or down. The first are established, the others forgotten.
  void onIdle(IdleNotifier* notifier) override;

  bool allowNested() override { return false; }

 private:
  struct PendingNegotiation {
    bool isOver() const { return service->isConnectionDown() || service->isNegotiated(); }

    Ref<STPSpecClass> service;
    int32_t requestingPluginId = 0;
    ServiceFactory* factory = nullptr;
  };

  void conclude(const PendingNegotiation& entry);
  void stopIdling();

  ServiceRouter_Proxy* proxy = nullptr;
  std::vector<PendingNegotiation> queue;
};
