#include <windows.h>
#include <io.h>

#include <cstdint>

#include "shared/indgensys/environment.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_system/ut_pipe_end.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/handle.h"
#include "shared/win32/c_runtime.h"

namespace {

constexpr DWORD kPipeBufferSize = 4096;

constinit uint32_t pipes_named = 0;

}  // namespace

UTPipeEnd::UTPipeEnd(int descriptor, bool no_close)
    : descriptor_(descriptor), no_close_(no_close), handle_(reinterpret_cast<void*>(_get_osfhandle(descriptor))) {}

UTPipeEnd::UTPipeEnd(void* handle, bool no_close)
    : descriptor_(_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0)), no_close_(no_close), handle_(handle) {
  if (descriptor_ != -1) crt_set_binary(descriptor_);
}

UTPipeEnd::~UTPipeEnd() {
  if (no_close_) return;
  if (descriptor_ >= 0) {
    _close(descriptor_);
  } else {
    close_system_handle(handle_);
  }
}

bool UTPipeEnd::read(int* count, char* buffer, int size) {
  *count = 0;
  if (!open_ || size < 1) return false;
  DWORD moved = 0;
  open_ = ReadFile(handle_, buffer, size - 1, &moved, nullptr);
  if (!open_) return false;
  buffer[moved] = '\0';
  *count = static_cast<int>(moved);
  return true;
}

bool UTPipeEnd::write(int* count, const char* bytes, int size) {
  *count = 0;
  if (!open_ || size < 0) return false;
  DWORD moved = 0;
  open_ = WriteFile(handle_, bytes, size, &moved, nullptr);
  if (open_) *count = static_cast<int>(moved);
  return open_;
}

bool UTPipeEnd::hasInput() const {
  DWORD available = 0;
  return !PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr) || available > 0;
}

bool ut_create_pipe_pair(void** write_end, void** read_end) {
  *write_end = *read_end = INVALID_HANDLE_VALUE;
  const GenString name(gen_asprintf(R"(\\.\pipe\ORXproc_%d_%d_%d)", gen_getpid(), pipes_named++, ut_tick_ms()));
  Handle server(CreateNamedPipeA(name.get(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kPipeBufferSize, kPipeBufferSize,
                                 0, nullptr));
  if (!server) return false;
  Handle client(
      CreateFileA(name.get(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!client) return false;
  *write_end = server.release();
  *read_end = client.release();
  return true;
}
