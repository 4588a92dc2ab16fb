#include <windows.h>
#include <io.h>

#include <array>

#include "shared/win32/system.h"

uint32_t last_system_error() { return GetLastError(); }

void set_last_system_error(uint32_t error) { SetLastError(error); }

void close_system_handle(void* handle) {
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(error);
}

void* thread_local_value(uint32_t index) { return TlsGetValue(index); }

uint64_t read_time_stamp_counter() { return __builtin_ia32_rdtsc(); }

int write_error_descriptor(std::string_view text) { return _write(2, text.data(), static_cast<unsigned>(text.size())); }

bool has_console() {
  std::array<char, 2> title{};
  SetLastError(ERROR_SUCCESS);
  return GetConsoleTitleA(title.data(), title.size()) != 0 || GetLastError() != ERROR_INVALID_HANDLE;
}

// _exit would still detach this library, which runs the library's own exit handlers.
void terminate_at_once(int status) { TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status)); }
