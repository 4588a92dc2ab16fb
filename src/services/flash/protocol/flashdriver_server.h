// What a flash service derives from, and what goes with it.
#pragma once

#include <cstdint>
#include <memory>

#include "services/flash/protocol/flashdriver_server_impl.h"
#include "services/flash/service_factory.h"
#include "shared/stp_transport/stp_retry_handler.h"

// Waits by running the global event loop. Also gives up once its owner's connection is down.
class IdleConnRetryHandler : public TimeoutSTPRetryHandler {
 public:
  // The owner must be attached, and must outlive the handler. One wait step lasts at most `waitMs`.
  IdleConnRetryHandler(STPSpecClass* owner, int timeoutMs, int waitMs);

  bool retryOp() override;
  void waitForRetry() override;

 private:
  int32_t wait_ms_ = 0;
  STPSpecClass* owner_ = nullptr;
};

// A FlashDriver endpoint that is attached from the start. A subclass supplies the handlers.
class FlashDriver_Server : public FlashDriver_server_Impl {
 public:
  FlashDriver_Server(STPTransport* transport, int localRN, int remoteRN);

  // For a send routine that should keep the event loop running and give up after ten seconds. Sends do not use it
  // unless it is passed to them.
  RetryHandler* idleRetryHandler() const { return idle_retry_handler_.get(); }

 private:
  std::unique_ptr<IdleConnRetryHandler> idle_retry_handler_;
};

class FlashDriverCreator {
 public:
  // As ServiceFactory::create.
  virtual STPSpecClass* create(STPTransport* transport, int localRN, int remoteRN) = 0;

 protected:
  ~FlashDriverCreator() = default;
};

// A registered factory without a limit, which leaves creation to an object that it does not own.
class FlashDriver_ServiceFactory : public ServiceFactory {
 public:
  FlashDriver_ServiceFactory(FlashDriverCreator* creator, const char* name);

  STPSpecClass* create(STPTransport* transport, int localRN, int remoteRN) override;

 private:
  FlashDriverCreator* creator_ = nullptr;
};
