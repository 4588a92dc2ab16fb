#include <chrono>

#include "shared/libcxxutil/ut_clock.h"

namespace {

template <typename Unit, typename Clock>
int64_t now_in() {
  return std::chrono::duration_cast<Unit>(Clock::now().time_since_epoch()).count();
}

}  // namespace

int32_t ut_tick_ms() { return static_cast<int32_t>(now_in<std::chrono::milliseconds, std::chrono::steady_clock>()); }

int64_t ut_time_ms() { return ut_time_us() / 1000; }

int64_t ut_time_us() {
  constexpr int64_t kMicrosecondsFrom1601To1970 = 11'644'473'600'000'000;
  return now_in<std::chrono::microseconds, std::chrono::system_clock>() + kMicrosecondsFrom1601To1970;
}

// The time zone here is UTC.
int64_t ut_local_time_us() { return ut_time_us(); }
