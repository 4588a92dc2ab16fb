#include "services/servicerouter_proxy/proxy/reply_wait.h"

ReplyWait::ReplyWait(STPSpecClass* router, RetryHandler* handler)
    : while_up_(router), router_(router), handler_(handler ? handler : router->getRetryHandler()) {
  if (!handler_) return;
  handler_->start();
  handler_->installCondition(&while_up_);
}

ReplyWait::~ReplyWait() {
  if (!handler_) return;
  handler_->removeCondition(&while_up_);
  handler_->finish();
}

ReplyWait::Failure ReplyWait::failure() const {
  const STPTransport* transport = router_->getTransport();
  if (!transport || transport->isDead()) return Failure::kRouterDead;
  if (watched_ && watched_->isDead()) return Failure::kWatchedDead;
  return router_->isConnectionDown() ? Failure::kMarkedDown : Failure::kTimedOut;
}

void ReplyWait::step() {
  if (handler_) {
    handler_->waitForRetry();
  } else if (STPTransport* transport = router_->getTransport()) {
    transport->serviceOnce(kSTPServiceStepMs, nullptr);
  }
}

bool ReplyWait::mayGoOn() {
  const bool only_time_can_end_it = failure() == Failure::kTimedOut;
  return only_time_can_end_it && (!handler_ || handler_->retryOp());
}
