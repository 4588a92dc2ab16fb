#pragma once

#include <cstdint>

#include "shared/libcxxutil/ut_clock.h"
#include "shared/owners/scope_exit.h"

// Stops the library's clocks for as long as it lives. Only this test program is linked for it.
class FakeClock {
 public:
  explicit FakeClock(uint32_t start_tick = ut_tick_ms()) : tick(start_tick) {}

  void advance(uint32_t ms) {
    tick += ms;
    time_us += int64_t{ms} * 1000;
  }

  static inline FakeClock* current = nullptr;

  uint32_t tick = 0;
  int64_t time_us = int64_t{150'000} * 24 * 3600 * 1'000'000;  // A midnight, in UTC and local time alike.

 private:
  ScopedValue<FakeClock*> as_current_{current, this};
};

// Ticks shortly before the count wraps, as a signed and as an unsigned number.
inline constexpr uint32_t kTicksBeforeWrap[] = {0x7FFFFFF0, 0xFFFFFFF0};
