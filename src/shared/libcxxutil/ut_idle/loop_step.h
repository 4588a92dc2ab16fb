#pragma once

#include <cstdint>

#include "shared/libcxxutil/ut_orxlog.h"

// The trace scope and the call statistics of one of the three steps of a pass. Made for process-wide use: the limiter
// is created with the first scope and never destroyed.
class LoopStep {
 public:
  constexpr LoopStep(const char* name, const char* stat_name) : name_(name), stat_name_(stat_name) {}

  LogScopeGuard openScope() {
    if (!limiter_) limiter_ = new LogSpamLimiter(name_, stat_name_, kWindowMs, kThreshold);
    return LogScopeGuard(name_, limiter_->check());
  }

 private:
  static constexpr uint32_t kWindowMs = 25;
  static constexpr uint32_t kThreshold = 100;

  const char* name_ = nullptr;
  const char* stat_name_ = nullptr;
  LogSpamLimiter* limiter_ = nullptr;
};
