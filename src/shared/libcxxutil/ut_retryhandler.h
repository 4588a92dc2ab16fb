// Bounds for blocking loops. Every loop that is given a handler runs like this:
//
//   handler->start();
//   do {
//     handler->waitForRetry();
//   } while (!done() && handler->retryOp());
//   handler->finish();
#pragma once

#include <cstdint>

#include "shared/libcxxutil/containers/ut_list.h"

class RetryCondition {
 public:
  virtual ~RetryCondition() = default;

  // False forbids further attempts. Asked anew before each.
  virtual bool isRetryAllowed() = 0;
};

class RetryHandler {
 public:
  static constexpr int32_t kNoLimit = -1;

  // The constructor's `time` is 1 to 1000000 units, kDefaultTime for one unit, or kTimeInMs plus a positive number of
  // milliseconds. Anything else sets no limit.
  static constexpr int32_t kTimeUnitMs = 15000;
  static constexpr int32_t kDefaultTime = -1;
  static constexpr int32_t kTimeInMs = 1000000;

  // Without a time limit.
  RetryHandler() = default;
  explicit RetryHandler(int32_t time);
  RetryHandler(const RetryHandler&) = delete;
  RetryHandler& operator=(const RetryHandler&) = delete;

  // Deletes the owned conditions, and warns when others are still installed.
  virtual ~RetryHandler();

  // The time limit runs from the last start or restart.
  virtual void start();

  // Whether to try again. A refusal leaves its reason in the host's log.
  virtual bool retryOp();

  virtual void finish() {}
  virtual void restart();

  // One wait step.
  virtual void waitForRetry() = 0;

  virtual bool reservedQuery() { return false; }

  // Both warn and give false for a condition that they already have. Once the second has succeeded, the handler
  // deletes the condition when it is destroyed.
  bool installCondition(RetryCondition* condition);
  bool installOwnedCondition(RetryCondition* condition);

  // Whether it was installed. Does not delete it.
  bool removeCondition(RetryCondition* condition);

  // Plain milliseconds, or kNoLimit.
  int32_t getLimit() const { return limit_ms_; }
  void setLimit(int32_t ms) { limit_ms_ = ms; }

  // Makes every handler that has a limit refuse once that many seconds have passed; kNoLimit takes that back. Returns
  // the tick from which they count.
  static int32_t setTimeToDie(int32_t seconds);
  static bool isTimeToDie();

 private:
  int32_t limit_ms_ = kNoLimit;
  int32_t start_tick_ = -1;
  UTList<RetryCondition*> installed_;
  UTList<RetryCondition*> owned_;
};
