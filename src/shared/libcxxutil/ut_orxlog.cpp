#include "shared/libcxxutil/ut_orxlog.h"

#include <algorithm>
#include <cinttypes>
#include <utility>

#include "shared/gen_switch/gen_switch.h"
#include "shared/indgen/concat.h"
#include "shared/indgeninit/load_order.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "shared/orxlog/orxlog.h"

GSWITCH_DEFINE(ReportORXLogStats, true);

namespace {

constexpr char kRecordName[] = "LogSpam";
constexpr int32_t kReportIntervalMs = 1000;

constinit uint64_t disable_count = 0;

[[gnu::init_priority(kLoadOrderLogStatistics)]] ORXLogStatsTimerListener statistics;

uint64_t now_ms() { return static_cast<uint64_t>(ut_time_ms()); }

}  // namespace

LogSpamLimiter::LogSpamLimiter(const char* name, const char* stat_name, uint32_t window_ms, uint32_t threshold)
    : window_ms_(window_ms),
      threshold_(std::max(threshold, 1U)),
      name_(gen_strdup(name)),
      stat_name_(gen_strdup(stat_name)) {
  statistics.addLimiter(this);
}

LogSpamLimiter::~LogSpamLimiter() { statistics.removeLimiter(this); }

bool LogSpamLimiter::check() {
  ++calls_;
  if (!enabled_) {
    enableIfCalm();
  } else if (calls_ % threshold_ == 0) {
    disableIfTooFast();
  }
  if (!enabled_) ++blocked_;
  return enabled_;
}

void LogSpamLimiter::disableIfTooFast() {
  if (last_check_ms_ != 0 && now_ms() - last_check_ms_ <= window_ms_) {
    enabled_ = false;
    sequence_ = ++disable_count;
    ORXLog_Printf(kRecordName, "%" PRIu64 ": %s, logging disabled", sequence_, name_.get());
  }
  last_check_ms_ = now_ms();
  calls_ = 0;
}

// While disabled only the statistics report resets the count, so a long burst ends no earlier than the next report.
void LogSpamLimiter::enableIfCalm() {
  const uint64_t now = now_ms();
  if (now <= last_check_ms_ + window_ms_ || calls_ >= threshold_) {
    last_check_ms_ = now;
    return;
  }
  enabled_ = true;
  ORXLog_Printf(kRecordName, "%" PRIu64 ": %s, logging enabled, %" PRIu64 " calls blocked", sequence_, name_.get(),
                blocked_);
}

void LogSpamLimiter::reportCalls() { ORXLog_Int64(stat_name_.get(), static_cast<int64_t>(std::exchange(calls_, 0))); }

ORXLogStatsTimerListener::ORXLogStatsTimerListener() {
  if (!GSwitch_IsOn(&ReportORXLogStats)) return;
  if (IdleNotifier* notifier = IdleNotifier::getGlobalNotifier()) notifier->addTimer(this, kReportIntervalMs);
}

ORXLogStatsTimerListener::~ORXLogStatsTimerListener() {
  if (IdleNotifier* notifier = IdleNotifier::existingGlobalNotifier()) notifier->removeTimer(this);
  limiters_.clear();
}

void ORXLogStatsTimerListener::timerExpired(int32_t /*now_tick*/) {
  for (LogSpamLimiter* limiter : limiters_) limiter->reportCalls();
}

LogScopeGuard::LogScopeGuard(const char* name, bool enabled) : open_(enabled) {
  if (open_) ORXLog_ScopeBegin(&Stack, name);
}

LogScopeGuard::~LogScopeGuard() {
  if (open_) ORXLog_ScopeEnd(&Stack);
}
