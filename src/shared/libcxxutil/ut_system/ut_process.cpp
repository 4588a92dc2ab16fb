#include "shared/libcxxutil/ut_system/ut_process.h"

#include <optional>
#include <vector>

#include "shared/libcxxutil/ut_system/platform.h"
#include "shared/owners/handle.h"

int32_t ut_wait_for_processes(int32_t* exit_code, bool wait_all, int32_t timeout_ms, const int32_t* processes,
                              int count) {
  std::vector<void*> handles;
  for (int i = 0; i < count; ++i) {
    if (processes[i] == kNoHandle) return -1;
    handles.push_back(widen_handle(processes[i]));
  }

  const int32_t result = wait_for_objects(handles, wait_all, timeout_ms);
  if (result == kWaitTimedOut) return 0;
  if (!is_signalled(result, handles.size())) return -1;
  const std::optional<int32_t> code = process_exit_code(processes[result]);
  if (!code) return -1;
  if (exit_code) *exit_code = *code;
  return processes[result];
}
