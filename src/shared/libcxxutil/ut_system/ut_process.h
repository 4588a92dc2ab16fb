// Processes, by their handles.
#pragma once

#include <cstdint>

// As a handle: no process, or a standard stream that is not redirected. To Windows the same value means the calling
// process, so it is never waited for or terminated.
inline constexpr int32_t kNoHandle = -1;

// As a time in milliseconds.
inline constexpr int32_t kNoTimeLimit = -1;

// The process id; 0 when it cannot be had.
int32_t ut_get_process_id(int32_t process);

// Ends the process with exit code 0. False when that is refused, and for 0 and kNoHandle.
bool ut_terminate_process(int32_t process);

// Waits for all of the processes, or for any one. Returns the handle of one that has ended and stores its exit code,
// unless `exit_code` is null. Returns 0 when the time ran out and -1 for any failure.
int32_t ut_wait_for_processes(int32_t* exit_code, bool wait_all, int32_t timeout_ms, const int32_t* processes,
                              int count);
