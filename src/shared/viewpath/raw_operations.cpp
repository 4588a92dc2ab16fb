/*
 * Performs each operation at exactly the given path, as the bottom layer of the viewpath calls.
 * Null arguments are caught here because the run-time wrappers accept no null path; they give -1
 * or null and leave errno alone. Opens go through repeat_while_interrupted, and sizes are checked
 * after every successful stat.
 */
#include <cerrno>
#include <limits>

#include "shared/fileio/failure.h"
#include "shared/fileio/open.h"
#include "shared/genout/genout.h"
#include "shared/viewpath/interrupted.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"

namespace {

// A size of 4294967295 passes and 4294967296 gives ERANGE. The record has been filled by then, so
// it is valid even though the result is -1.
int check_size(const gen_statbuf& status) {
  return status.size64 <= std::numeric_limits<uint32_t>::max() ? 0 : fail_with_errno(ERANGE);
}

}  // namespace

int V_rawaccess(const char* path, int mode) { return path ? crt_access(path, mode) : -1; }

int V_rawstat(const char* path, gen_statbuf* status) {
  return path && status && gen_stat(path, status) == 0 ? check_size(*status) : -1;
}

int V_rawfstat(int descriptor, gen_statbuf* status) {
  return descriptor >= 0 && status && gen_fstat(descriptor, status) == 0 ? check_size(*status) : -1;
}

int V_rawchdir(const char* path) { return path ? crt_chdir(path) : -1; }

int V_rawcreat(const char* path, uint32_t permissions) {
  // Truncation empties a file that already exists.
  return V_rawopen(path, kOpenReadWrite | kOpenCreate | kOpenTruncate, permissions);
}

int V_rawopen(const char* path, int flags, uint32_t permissions) {
  if (!path) return -1;
  return repeat_while_interrupted(-1, [&] { return crt_open(path, flags, permissions); });
}

std::FILE* V_rawfopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::FILE* stream = repeat_while_interrupted<std::FILE*>(nullptr, [&] { return crt_fopen(path, mode); });
  gen_setinheritable(stream, false);
  return stream;
}

std::FILE* V_rawfreopen(const char* path, const char* mode, std::FILE* stream) {
  if (!path || !mode || !stream) return nullptr;
  return repeat_while_interrupted<std::FILE*>(nullptr, [&] { return crt_freopen(path, mode, stream); });
}

int V_rawunlink(const char* path) { return path ? crt_unlink(path) : -1; }

// A skipped close returns 0, which the caller cannot tell from a successful fclose.
int V_fclose(std::FILE* stream) { return stream && !gen_exit_in_progress() ? std::fclose(stream) : 0; }
