// The clocks.
#pragma once

#include <cstdint>

// Milliseconds since the system started. The count wraps, so ticks are compared only through ut_tick_difference.
int32_t ut_tick_ms();

// Wall-clock time since the start of 1601, in UTC.
int64_t ut_time_ms();
int64_t ut_time_us();

// The same in the local time zone.
int64_t ut_local_time_us();

// later - earlier and tick + ms. In signed arithmetic the compiler would be free to assume that ticks never wrap.
constexpr int32_t ut_tick_difference(int32_t later, int32_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}
constexpr int32_t ut_tick_after(int32_t tick, int32_t ms) {
  return static_cast<int32_t>(static_cast<uint32_t>(tick) + static_cast<uint32_t>(ms));
}

inline int32_t ut_ms_since(int32_t tick) { return ut_tick_difference(ut_tick_ms(), tick); }
