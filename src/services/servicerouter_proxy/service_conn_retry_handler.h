#pragma once

#include <cstdint>

#include "shared/stp_transport/stp_retry_handler.h"

class ServiceRouter_Proxy;
class STPSpecClass;

// Also ends a wait as soon as one service connection is down. Takes no reference on the service or the transport.
class ServiceConnRetryHandler : public STPRetryHandler {
 public:
  // Gives up after `timeMs` milliseconds; for 0 or less, after 1000 seconds.
  ServiceConnRetryHandler(STPSpecClass* service, int32_t timeMs, STPTransport* transport);

  // On the proxy's router transport, which connects it when needed.
  ServiceConnRetryHandler(STPSpecClass* service, int32_t timeMs, ServiceRouter_Proxy* proxy);

  bool retryOp() override;

 private:
  STPSpecClass* service = nullptr;
};
