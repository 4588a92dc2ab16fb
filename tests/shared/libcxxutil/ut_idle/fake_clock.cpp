#include "tests/shared/libcxxutil/ut_idle/fake_clock.h"

extern "C" {

int32_t __real__Z10ut_tick_msv();
int64_t __real__Z10ut_time_msv();
int64_t __real__Z16ut_local_time_usv();

int32_t __wrap__Z10ut_tick_msv() {
  return FakeClock::current ? static_cast<int32_t>(FakeClock::current->tick) : __real__Z10ut_tick_msv();
}

int64_t __wrap__Z10ut_time_msv() {
  return FakeClock::current ? FakeClock::current->time_us / 1000 : __real__Z10ut_time_msv();
}

int64_t __wrap__Z16ut_local_time_usv() {
  return FakeClock::current ? FakeClock::current->time_us : __real__Z16ut_local_time_usv();
}
}
