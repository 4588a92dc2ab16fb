#include "shared/fileio/file64.h"

#include <cerrno>
#include <limits>

#include "shared/fileio/failure.h"
#include "shared/owners/scope_exit.h"
#include "shared/owners/stream.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"

namespace {

// Where an open finds the end of the file, or -1. The directory entry lags behind while another process is writing.
int64_t present_end(const char* path) {
  ScopedValue keep_errno(errno);
  const Stream stream(V_fopen(path, "rb"));
  return stream && gen_fseek64(stream.get(), 0, SEEK_END) == 0 ? gen_ftell64(stream.get()) : -1;
}

}  // namespace

int gen_stat(const char* path, gen_statbuf* status) {
  *status = {};
  if (!path || crt_stat(path, status) != 0) return -1;
  if (const int64_t end = present_end(path); end >= 0) status->setSize(end);
  return 0;
}

int gen_fstat(int descriptor, gen_statbuf* status) {
  *status = {};
  return crt_fstat(descriptor, status);
}

int64_t gen_filesize64(const char* path) {
  gen_statbuf status;
  return gen_stat(path, &status) == 0 ? status.size64 : -1;
}

int32_t gen_filesize(const char* path) {
  gen_statbuf status;
  if (V_stat(path, &status) != 0) return -1;
  return status.size64 <= std::numeric_limits<int32_t>::max() ? status.size : fail_with_errno(ERANGE);
}

int64_t gen_ftell64(std::FILE* stream) { return crt_ftell(stream); }

int gen_fseek64(std::FILE* stream, int64_t offset, int whence) {
  return crt_fseek(stream, offset, whence) == 0 ? 0 : -1;
}

int64_t gen_lseek64(int descriptor, int64_t offset, int whence) { return crt_lseek(descriptor, offset, whence); }
