#include <windows.h>

#include "shared/libcxxutil/ut_clock.h"

namespace {

FILETIME system_time() {
  FILETIME time{};
  GetSystemTimeAsFileTime(&time);
  return time;
}

int64_t microseconds(FILETIME time) {
  constexpr int64_t kIntervalsPerMicrosecond = 10;
  return (int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / kIntervalsPerMicrosecond;
}

}  // namespace

int32_t ut_tick_ms() { return static_cast<int32_t>(GetTickCount()); }

int64_t ut_time_ms() { return ut_time_us() / 1000; }

int64_t ut_time_us() { return microseconds(system_time()); }

int64_t ut_local_time_us() {
  const FILETIME now = system_time();
  FILETIME local{};
  FileTimeToLocalFileTime(&now, &local);
  return microseconds(local);
}
