// Retry handlers whose wait step serves a transport.
#pragma once

#include "shared/libcxxutil/ut_retryhandler.h"

class STPTransport;

// Also refuses once its transport is dead or has failed. It takes no reference on the transport; without one it pauses
// for 50 ms and refuses. `time` is as for RetryHandler; without it there is no limit.
class STPRetryHandler : public RetryHandler {
 public:
  STPRetryHandler() = default;
  explicit STPRetryHandler(int time) : RetryHandler(time) {}
  explicit STPRetryHandler(STPTransport* transport) : transport(transport) {}
  STPRetryHandler(STPTransport* transport, int time) : RetryHandler(time), transport(transport) {}

  bool retryOp() override;
  void waitForRetry() override;

 protected:
  STPTransport* transport = nullptr;
};

// Gives up after `ms` milliseconds, which must be at least 1. A wait step on a socket may overrun that by ten seconds.
class TimeoutSTPRetryHandler : public STPRetryHandler {
 public:
  TimeoutSTPRetryHandler(STPTransport* transport, int ms);
};
