// The Windows C run-time on Linux files. There is no text mode: every file is read and written byte for byte.
#include "shared/win32/c_runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "shared/fileio/file64.h"
#include "shared/fileio/flags.h"
#include "shared/win32/file_system.h"
#include "tests/support/windows_double/linux_path.h"

namespace {

int linux_flags(int flags) {
  constexpr std::pair<int, int> kFlags[] = {{kOpenWriteOnly, O_WRONLY}, {kOpenReadWrite, O_RDWR},
                                            {kOpenAppend, O_APPEND},    {kOpenCreate, O_CREAT},
                                            {kOpenTruncate, O_TRUNC},   {kOpenExclusive, O_EXCL}};
  int result = O_RDONLY;
  for (const auto& [ours, theirs] : kFlags) result |= flags & ours ? theirs : 0;
  return result;
}

// Windows has only a read-only attribute.
mode_t linux_mode(uint32_t mode) { return mode & S_IWUSR ? 0644 : 0444; }

// Windows opens no directory as a file.
bool refuse_directory(const char* path) {
  if (path_kind(path) != PathKind::kDirectory) return false;
  errno = EACCES;
  return true;
}

int convert_status(int result, const struct stat& raw, gen_statbuf* status) {
  if (result != 0) return -1;
  *status = {.mode = raw.st_mode,
             .links = static_cast<int32_t>(raw.st_nlink),
             .access_time = raw.st_atime,
             .modification_time = raw.st_mtime,
             .change_time = raw.st_ctime};
  status->setSize(raw.st_size);
  return 0;
}

}  // namespace

int crt_open(const char* path, int flags, uint32_t permissions) {
  return refuse_directory(path) ? -1 : open(linux_path(path).c_str(), linux_flags(flags), linux_mode(permissions));
}

int crt_close(int descriptor) { return close(descriptor); }

int crt_read(int descriptor, void* buffer, uint32_t count) { return static_cast<int>(read(descriptor, buffer, count)); }

int crt_write(int descriptor, const void* data, uint32_t count) {
  return static_cast<int>(write(descriptor, data, count));
}

int64_t crt_lseek(int descriptor, int64_t offset, int whence) { return lseek(descriptor, offset, whence); }

int crt_chsize(int descriptor, int64_t length) { return ftruncate(descriptor, length); }

void crt_set_binary(int /*descriptor*/) {}

std::FILE* crt_fopen(const char* path, const char* mode) {
  return refuse_directory(path) ? nullptr : std::fopen(linux_path(path).c_str(), mode);
}

std::FILE* crt_freopen(const char* path, const char* mode, std::FILE* stream) {
  return std::freopen(linux_path(path).c_str(), mode, stream);
}

int64_t crt_ftell(std::FILE* stream) { return ftello(stream); }

int crt_fseek(std::FILE* stream, int64_t offset, int whence) { return fseeko(stream, offset, whence); }

void crt_set_inheritable(std::FILE* stream, bool inherit) { fcntl(fileno(stream), F_SETFD, inherit ? 0 : FD_CLOEXEC); }

int crt_stat(const char* path, gen_statbuf* status) {
  struct stat raw = {};
  const int result = stat(linux_path(path).c_str(), &raw);
  return convert_status(result, raw, status);
}

int crt_fstat(int descriptor, gen_statbuf* status) {
  struct stat raw = {};
  const int result = fstat(descriptor, &raw);
  return convert_status(result, raw, status);
}

int crt_access(const char* path, int mode) {
  // Windows rejects the execute bit.
  if (mode & kAccessExecute) {
    errno = EINVAL;
    return -1;
  }
  return access(linux_path(path).c_str(), mode);
}

int crt_chmod(const char* path, uint32_t mode) {
  return path_kind(path) == PathKind::kDirectory ? 0 : chmod(linux_path(path).c_str(), linux_mode(mode));
}

int crt_utime(const char* path, int64_t accessed, int64_t modified) {
  const utimbuf times = {accessed, modified};
  return utime(linux_path(path).c_str(), &times);
}

int crt_unlink(const char* path) { return unlink(linux_path(path).c_str()); }

int crt_mkdir(const char* path) { return mkdir(linux_path(path).c_str(), 0777); }

int crt_rmdir(const char* path) {
  // Windows removes a link to a directory with this call too.
  if (rmdir(linux_path(path).c_str()) == 0) return 0;
  return errno == ENOTDIR && path_kind(path) == PathKind::kDirectory ? crt_unlink(path) : -1;
}

int crt_chdir(const char* path) { return chdir(linux_path(path).c_str()); }

char* crt_getcwd(char* buffer, size_t size) { return getcwd(buffer, size); }

int crt_rename(const char* from, const char* to) {
  if (path_kind(from) != PathKind::kMissing && path_kind(to) != PathKind::kMissing) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(linux_path(from).c_str(), linux_path(to).c_str());
}

int crt_putenv(const char* name, const char* value) { return *value ? setenv(name, value, 1) : unsetenv(name); }
