#pragma once

#include <cstdint>

#include "shared/libcxxutil/containers/ut_splay.h"
#include "shared/libcxxutil/ut_retryhandler.h"

class IdleNotifier;

// A retry handler whose wait step is one nested pass of each of its notifiers, which it does not own, in the order of
// their addresses. Each pass waits at most `sleep_ms`; without any notifier the step sleeps that long.
class IdleNotifierRetryHandler : public RetryHandler {
 public:
  // `notifier` may be null. `time` is RetryHandler's; without it there is no limit.
  IdleNotifierRetryHandler(int32_t sleep_ms, IdleNotifier* notifier);
  IdleNotifierRetryHandler(int32_t time, int32_t sleep_ms, IdleNotifier* notifier);

  void setSleepTime(int32_t ms) { sleep_ms_ = ms; }
  void addNotifier(IdleNotifier* notifier) { notifiers_.insert(notifier); }

  // Whether it was there.
  bool removeNotifier(IdleNotifier* notifier) { return notifiers_.erase(notifier); }

  void waitForRetry() override;
  bool reservedQuery() override { return false; }

 private:
  int32_t sleep_ms_ = 0;
  UTSplaySet<IdleNotifier*> notifiers_;
};
