#include <windows.h>

#include <vector>

#include "shared/libcxxutil/ut_system/platform.h"
#include "shared/libcxxutil/ut_system/ut_process.h"
#include "shared/owners/handle.h"
#include "shared/win32/late_binding.h"

static_assert(kWaitSignalled == WAIT_OBJECT_0 && kWaitTimedOut == WAIT_TIMEOUT);
static_assert(static_cast<DWORD>(kWaitFailed) == WAIT_FAILED);

int32_t wait_for_objects(std::span<void* const> objects, bool wait_all, int32_t timeout_ms) {
  SetLastError(ERROR_SUCCESS);
  const DWORD limit = timeout_ms < 0 ? INFINITE : timeout_ms;
  return static_cast<int32_t>(WaitForMultipleObjects(objects.size(), objects.data(), wait_all, limit));
}

std::optional<int32_t> process_exit_code(int32_t process) {
  DWORD code = 0;
  if (!GetExitCodeProcess(widen_handle(process), &code)) return std::nullopt;
  return static_cast<int32_t>(code);
}

int32_t ut_get_process_id(int32_t process) {
  static auto* const get_id = system_function<decltype(GetProcessId)>("kernel32.dll", "GetProcessId");
  return get_id ? static_cast<int32_t>(get_id(widen_handle(process))) : 0;
}

bool ut_terminate_process(int32_t process) {
  return process != 0 && process != kNoHandle && TerminateProcess(widen_handle(process), 0);
}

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
