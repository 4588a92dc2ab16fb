// What waiting for a process needs from Windows, behind portable declarations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// Results of a wait. Those of signalled objects count up from the first by their place in the list.
inline constexpr int32_t kWaitSignalled = 0;
inline constexpr int32_t kWaitTimedOut = 258;
inline constexpr int32_t kWaitFailed = -1;

// One system wait, for all of the objects or for any one. A negative time is no limit.
int32_t wait_for_objects(std::span<void* const> objects, bool wait_all, int32_t timeout_ms);

// Whether the result of a wait for `count` objects is the place of a signalled one.
constexpr bool is_signalled(int32_t result, size_t count) {
  return result >= kWaitSignalled && static_cast<size_t>(result) < count;
}

std::optional<int32_t> process_exit_code(int32_t process);
