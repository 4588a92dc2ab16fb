#include "shared/libcxxutil/ut_idle/idle_retry_handler.h"

#include <vector>

#include "shared/indgensys/scheduling.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"

IdleNotifierRetryHandler::IdleNotifierRetryHandler(int32_t sleep_ms, IdleNotifier* notifier) : sleep_ms_(sleep_ms) {
  if (notifier) addNotifier(notifier);
}

IdleNotifierRetryHandler::IdleNotifierRetryHandler(int32_t time, int32_t sleep_ms, IdleNotifier* notifier)
    : RetryHandler(time), sleep_ms_(sleep_ms) {
  if (notifier) addNotifier(notifier);
}

void IdleNotifierRetryHandler::waitForRetry() {
  if (notifiers_.empty()) {
    gen_msleep(sleep_ms_);
    return;
  }
  // A pass runs handlers of all kinds, which may change the set.
  for (IdleNotifier* notifier : std::vector(notifiers_.begin(), notifiers_.end())) {
    if (!notifiers_.contains(notifier)) continue;
    notifier->notifyIdle(false);
    notifier->notifyTimers(true);
    notifier->notifySocketActivity(sleep_ms_, true, true);
  }
}
