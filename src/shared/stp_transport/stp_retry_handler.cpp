#include "shared/stp_transport/stp_retry_handler.h"

#include <algorithm>

#include "shared/indgensys/scheduling.h"
#include "shared/orxlog/orxlog.h"
#include "shared/stp_transport/stp_transport.h"

namespace {

constexpr uint32_t kPauseWithoutTransportMs = 50;

}  // namespace

bool STPRetryHandler::retryOp() {
  if (!RetryHandler::retryOp()) return false;
  if (!transport || transport->isDead()) {
    ORXLog_String("retryOp", "bool STPRetryHandler::retryOp(): Transport dead");
    return false;
  }
  if (const STPStatus* status = transport->getStatus(); !status->ok()) {
    ORXLog_Printf("retryOp", "bool STPRetryHandler::retryOp(): Transport error: %s", status->message);
    return false;
  }
  return true;
}

void STPRetryHandler::waitForRetry() {
  if (transport) {
    transport->serviceOnce(kSTPServiceStepMs, nullptr);
  } else {
    gen_msleep(kPauseWithoutTransportMs);
  }
}

TimeoutSTPRetryHandler::TimeoutSTPRetryHandler(STPTransport* transport, int ms)
    : STPRetryHandler(transport, std::min(ms, INT32_MAX - kTimeInMs) + kTimeInMs) {}
