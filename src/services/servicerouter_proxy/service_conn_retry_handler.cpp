#include "services/servicerouter_proxy/service_conn_retry_handler.h"

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/orxlog/orxlog.h"

ServiceConnRetryHandler::ServiceConnRetryHandler(STPSpecClass* service, int32_t timeMs, STPTransport* transport)
    : STPRetryHandler(transport), service(service) {
  constexpr int32_t kDefaultLimitMs = 1000000;
  setLimit(timeMs > 0 ? timeMs : kDefaultLimitMs);
}

ServiceConnRetryHandler::ServiceConnRetryHandler(STPSpecClass* service, int32_t timeMs, ServiceRouter_Proxy* proxy)
    : ServiceConnRetryHandler(service, timeMs, proxy->getRouterTransport()) {}

bool ServiceConnRetryHandler::retryOp() {
  if (!service->isConnectionDown()) return STPRetryHandler::retryOp();
  ORXLog_String("retryOp", "bool ServiceConnRetryHandler::retryOp(): Connection down");
  return false;
}
