#include <windows.h>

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
