// Keeps functions that run very often from flooding the host's trace log.
//
//   LogScopeGuard scope("name", limiter.check());
#pragma once

#include <cstdint>

#include "shared/libcxxutil/containers/ut_list.h"
#include "shared/libcxxutil/ut_idle/listeners.h"
#include "shared/owners/gen_ptr.h"

// Watches the call rate of one function. It disables logging when `threshold` calls fall within the window, and enables
// it again after a pause longer than the window; a "LogSpam" record marks each change.
class LogSpamLimiter {
 public:
  // The call count is reported once a second under `stat_name`. Both names are copied.
  LogSpamLimiter(const char* name, const char* stat_name, uint32_t window_ms, uint32_t threshold);
  LogSpamLimiter(const LogSpamLimiter&) = delete;
  LogSpamLimiter& operator=(const LogSpamLimiter&) = delete;
  ~LogSpamLimiter();

  // Counts a call and tells whether it may be logged.
  bool check();

  // Writes the statistics record and starts the count again.
  void reportCalls();

 private:
  void disableIfTooFast();
  void enableIfCalm();

  uint32_t window_ms_ = 0;
  uint32_t threshold_ = 1;
  uint64_t calls_ = 0;
  GenString name_;
  GenString stat_name_;
  uint64_t last_check_ms_ = 0;  // 0 before the first check.
  uint64_t blocked_ = 0;        // Over the limiter's whole life.
  bool enabled_ = true;
  uint64_t sequence_ = 0;  // Pairs the two records of one disabling.
};

// Has the limiters report once a second, while the switch ReportORXLogStats is on and something drives the event loop.
// The process-wide instance is made when the library is loaded, and every limiter joins it.
class ORXLogStatsTimerListener final : public TimerListener {
 public:
  ORXLogStatsTimerListener();
  ~ORXLogStatsTimerListener() override;

  void addLimiter(LogSpamLimiter* limiter) { limiters_.pushBack(limiter); }
  void removeLimiter(LogSpamLimiter* limiter) { limiters_.remove(limiter); }

  void timerExpired(int32_t now_tick) override;
  bool allowNested() override { return true; }

 private:
  UTList<LogSpamLimiter*> limiters_;
};

// Keeps a scope of `Stack` open for its own lifetime, if `enabled`.
class [[nodiscard]] LogScopeGuard {
 public:
  explicit LogScopeGuard(const char* name, bool enabled = true);
  LogScopeGuard(const LogScopeGuard&) = delete;
  LogScopeGuard& operator=(const LogScopeGuard&) = delete;
  ~LogScopeGuard();

 private:
  bool open_ = false;
};
