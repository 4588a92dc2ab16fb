#include "shared/libcxxutil/ut_retryhandler.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/orxlog/orxlog.h"

namespace {

constexpr char kRecordName[] = "retryOp";

struct TimeToDie {
  int32_t seconds = RetryHandler::kNoLimit;
  int32_t start_tick = 0;

  bool hasPassed(int32_t now) const {
    return seconds != RetryHandler::kNoLimit && ut_tick_difference(now, start_tick) > int64_t{seconds} * 1000;
  }
};

constinit TimeToDie time_to_die;

int32_t decode_limit(int32_t time) {
  if (time == RetryHandler::kDefaultTime) return RetryHandler::kTimeUnitMs;
  if (time <= 0) return RetryHandler::kNoLimit;
  if (time > RetryHandler::kTimeInMs) return time - RetryHandler::kTimeInMs;
  const int64_t ms = int64_t{time} * RetryHandler::kTimeUnitMs;
  return static_cast<int32_t>(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max()));
}

bool refuse(const char* reason) {
  ORXLog_String(kRecordName, reason);
  return false;
}

}  // namespace

RetryHandler::RetryHandler(int32_t time) : limit_ms_(decode_limit(time)) {}

RetryHandler::~RetryHandler() {
  for (RetryCondition* condition : owned_) {
    removeCondition(condition);
    delete condition;
  }
  owned_.clear();

  if (!installed_.empty()) {
    gen_warning("Deleting RetryHandler, but it still has %d RetryConditions installed on it.\n", installed_.count());
  }
  installed_.clear();
}

void RetryHandler::start() {
  if (limit_ms_ != kNoLimit) start_tick_ = ut_tick_ms();
}

void RetryHandler::restart() { RetryHandler::start(); }

bool RetryHandler::retryOp() {
  if (!std::all_of(installed_.begin(), installed_.end(), std::mem_fn(&RetryCondition::isRetryAllowed))) {
    return refuse("bool RetryHandler::retryOp(): Retry condition blocked further attempts");
  }
  if (limit_ms_ == kNoLimit) return true;

  const int32_t now = ut_tick_ms();
  if (time_to_die.hasPassed(now)) return refuse("bool RetryHandler::retryOp(): Time to die limit exceeded");
  if (ut_tick_difference(now, start_tick_) < limit_ms_) return true;
  return refuse("bool RetryHandler::retryOp(): Time limit exceeded");
}

bool RetryHandler::installCondition(RetryCondition* condition) {
  if (installed_.find(condition)) {
    gen_warning("Attempting to install a RetryCondition that is already installed.\n");
    return false;
  }
  installed_.pushFront(condition);
  return true;
}

bool RetryHandler::installOwnedCondition(RetryCondition* condition) {
  if (!installCondition(condition)) return false;
  if (owned_.find(condition)) {
    gen_warning("Attempting to install a RetryCondition that is already installed into the owned list.\n");
    return false;
  }
  owned_.pushBack(condition);
  return true;
}

bool RetryHandler::removeCondition(RetryCondition* condition) {
  bool found = false;
  while (auto* node = installed_.find(condition)) {
    if (found) gen_warning("The same RetryCondition is installed multiple times in a RetryHandler.\n");
    installed_.erase(node);
    found = true;
  }
  return found;
}

int32_t RetryHandler::setTimeToDie(int32_t seconds) {
  time_to_die = {.seconds = seconds, .start_tick = ut_tick_ms()};
  return time_to_die.start_tick;
}

bool RetryHandler::isTimeToDie() {
  if (!time_to_die.hasPassed(ut_tick_ms())) return false;
  ORXLog_String(kRecordName, "static bool RetryHandler::isTimeToDie(): Time limit expired");
  return true;
}
