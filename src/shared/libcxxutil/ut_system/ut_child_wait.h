// Waiting for children at shutdown. Every step is recorded in the host's log under "ut_waitpid".
//
// When a child outlasts the time, `warn` says so on standard error and `kill` terminates it. Names may be null. Handles
// stay open.
#pragma once

#include <cstdint>

// Called just before a late child is terminated. May be null.
using UTChildTimeoutCallback = void (*)(int32_t process, const char* name);

struct UTChildRecord {
  int32_t handle = -1;
  const char* name = nullptr;
  bool done = false;  // Set by the wait, never cleared.
};

// False only when the child is left running.
bool ut_wait_for_child(int32_t process, const char* name, int32_t timeout_ms, bool warn, bool kill,
                       UTChildTimeoutCallback callback);

// Gives each child in turn the whole time, and marks all as done but those left running.
void ut_wait_for_children(int count, UTChildRecord* children, int32_t timeout_ms, bool warn, bool kill);

// Acts on the system's result of one such wait, and answers as ut_wait_for_child.
bool ut_wait_for_child_result(int32_t process, const char* name, int32_t wait_result, int32_t timeout_ms, bool warn,
                              bool kill, UTChildTimeoutCallback callback);

// The program's name, or "QUIRN" while it has none.
const char* ut_product_name();
