#include "services/flash/protocol/flashdriver_server.h"

#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "shared/orxlog/orxlog.h"

namespace {

constexpr int kIdleTimeoutMs = 10000;
constexpr int kIdleWaitMs = 500;

}  // namespace

IdleConnRetryHandler::IdleConnRetryHandler(STPSpecClass* owner, int timeoutMs, int waitMs)
    : TimeoutSTPRetryHandler(owner->getTransport(), timeoutMs), wait_ms_(waitMs), owner_(owner) {}

bool IdleConnRetryHandler::retryOp() {
  if (!owner_->isConnectionDown()) return TimeoutSTPRetryHandler::retryOp();
  ORXLog_String("retryOp", "bool IdleConnRetryHandler::retryOp(): Connection down");
  return false;
}

void IdleConnRetryHandler::waitForRetry() {
  IdleNotifier* notifier = IdleNotifier::getGlobalNotifier();
  if (!notifier) return;
  notifier->notifyIdle(/*nested=*/false);
  notifier->notifyTimers(/*nested=*/true);
  notifier->notifySocketActivity(wait_ms_, /*dispatch=*/true, /*nested=*/true);
}

FlashDriver_Server::FlashDriver_Server(STPTransport* transport, int localRN, int remoteRN) {
  attach(transport, localRN, remoteRN, /*marker=*/0);
  idle_retry_handler_ = std::make_unique<IdleConnRetryHandler>(this, kIdleTimeoutMs, kIdleWaitMs);
}

FlashDriver_ServiceFactory::FlashDriver_ServiceFactory(FlashDriverCreator* creator, const char* name)
    : ServiceFactory(name, kUnlimited, /*register_globally=*/true), creator_(creator) {
  ASSERT(isSharedObject, "isSharedObject");
}

STPSpecClass* FlashDriver_ServiceFactory::create(STPTransport* transport, int localRN, int remoteRN) {
  return creator_->create(transport, localRN, remoteRN);
}
