// Offering services, and serving the requests for them.
#include "services/flash/router_hook.h"
#include "services/flash/service_factory.h"
#include "services/servicerouter_proxy/proxy/borrowed_strings.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"

void register_factory_with_proxy(ServiceRouter_Proxy* proxy, ServiceFactory* factory) {
  proxy->registerFactory(factory, nullptr);
}

bool ServiceRouter_Proxy::registerFactory(ServiceFactory* factory, RetryHandler* rh) {
  connectRequested = true;
  if (!connected) {
    pendingFactories.push_back(factory);
    return !setupDone || connectOrLaunch(rh);
  }

  BorrowedStrings names;
  names.add(factory->getServiceName());
  STPStatus status;
  RegisterServiceList(names.list(), false, rh, &status);
  if (status.ok()) factoriesAwaitingRN.push_back(factory);
  return status.ok();
}

void ServiceRouter_Proxy::RNBlockReservedEvent(ServiceRouterUIntList rn_list) {
  for (const uint32_t rn : rn_list) {
    if (factoriesAwaitingRN.empty()) {
      freeRNs.push_back(rn);
      continue;
    }
    rnFactories[rn] = factoriesAwaitingRN.front();
    factoriesAwaitingRN.pop_front();
    rnInUse.insert(rn);
  }
}

void ServiceRouter_Proxy::ConnectionRequestedEvent(uint32_t requesting_plugin_id, uint32_t requesting_plugin_pid,
                                                   uint32_t serviceRN, uint32_t remoteRN,
                                                   ServiceRouterStringList name_value_pairs, bool direct_connect,
                                                   uint32_t direct_connect_port, const char* direct_connect_addr) {
  const auto answer = [&](bool accept) {
    ConnectionAcceptedEvent(serviceRN, remoteRN, accept, false, nullptr, nullptr);
  };
  const auto requester = static_cast<int32_t>(requesting_plugin_id);
  if (requester == kNoPlugin) return answer(false);

  DirectConnection direct = direct_connect ? dialRequester(direct_connect_addr, direct_connect_port) : nullptr;
  if (direct_connect && !direct) return answer(false);

  const auto offer = rnFactories.find(serviceRN);
  if (offer == rnFactories.end()) return answer(false);
  ServiceFactory* factory = offer->second;
  STPTransport* path = direct ? direct->getTransport() : getTransport();
  auto service = Ref<STPSpecClass>::adopt(factory->createService(path, serviceRN, remoteRN));
  if (!service) return answer(false);

  if (log) service->setLog(log.get());
  service->setLogMarker(requesting_plugin_pid);
  answer(true);
  addIncomingConnection(service.get(), requester, true, direct.release());
  cacheValues(requester, name_value_pairs);

  if (requester == pluginId) {
    establishOwnConnection(service.get(), factory);
  } else {
    negotiator->add(service.leak(), requester, factory);
  }
}

DirectConnection ServiceRouter_Proxy::dialRequester(const char* address, int port) {
  if (!address) return nullptr;
  const auto path = make_ref<STPTransport>(kSTPBufferSize);
  STPStatus status;
  path->connect(address, port, &status);
  if (!status.ok()) return nullptr;
  return DirectConnection(new DirectConnect_STPSocketListener(path.get(), this, log.get()));
}

// The requester is waiting further up this very stack, where no idle pass would run the negotiator.
void ServiceRouter_Proxy::establishOwnConnection(STPSpecClass* service, ServiceFactory* factory) {
  service->negotiateIdentity(nullptr);
  addOutgoingRecord(takeIncomingRecord(service));
  factory->localServiceConnected(service);
  localServiceConnected = true;
  ++localServiceCount;
}
