// Sleeping and waiting, and this process's share of the processors.
#pragma once

#include <cstdint>

// gen_msleep never returns from this.
inline constexpr uint32_t kSleepForever = 0xFFFFFFFF;

// Each returns 0.
int gen_sleep(uint32_t seconds);
int gen_msleep(uint32_t milliseconds);
int gen_yield();

// Waits until one of the sockets is readable, select fails or the time is up, and returns the milliseconds spent: at
// least 1 and at most the time. Entries of -1 are skipped, and only the first 64 others count.
int gen_waitreadable(int milliseconds, int count, const int32_t* descriptors);

// Gives the process the idle priority class for a value above 0, else the normal one. False when that is refused.
bool gen_setbackground(int background);

// Has the system end this process once it has used that much user-mode processor time. Failure is fatal.
void gen_setcputimelimit(int64_t seconds);

// The host's processor count, unless ORX_NUM_HOST_PROCESSORS holds a positive number.
int gen_getnumprocessors();

// The count that the system reports.
int system_processor_count();
