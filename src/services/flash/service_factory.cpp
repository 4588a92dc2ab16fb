#include "services/flash/service_factory.h"

#include <cstring>

#include "services/flash/router_hook.h"
#include "shared/indgen/concat.h"

constinit ServiceFactoryList* globalServiceFactoryList = nullptr;

namespace {

constinit bool serviceCreated = false;

}  // namespace

ServiceFactory::ServiceFactory(const char* name, int32_t maxInstances, bool register_globally)
    : name_(gen_strdup(name)), max_instances_(maxInstances) {
  ensure_global_service_router_proxy();
  if (!register_globally) return;
  if (!globalServiceFactoryList) globalServiceFactoryList = new ServiceFactoryList;
  globalServiceFactoryList->append(this);
}

ServiceFactory::ServiceFactory(ServiceRouter_Proxy* proxy, const char* name, int32_t maxInstances)
    : name_(gen_strdup(name)), max_instances_(maxInstances) {
  register_factory_with_proxy(proxy, this);
}

STPSpecClass* ServiceFactory::createService(STPTransport* transport, int localRN, int remoteRN) {
  STPSpecClass* service = canCreate() ? create(transport, localRN, remoteRN) : nullptr;
  if (service) serviceCreated = created_ = true;
  return service;
}

bool ServiceFactory::anyServiceCreated() { return serviceCreated; }

ServiceFactory* ServiceFactoryList::findByName(const char* name) const {
  if (!name) return nullptr;
  for (ServiceFactory* factory : factories_) {
    if (std::strcmp(factory->getServiceName(), name) == 0) return factory;
  }
  return nullptr;
}
