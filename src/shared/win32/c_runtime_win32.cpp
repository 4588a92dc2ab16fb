/*
 * Implements the portable file and environment calls on the Windows C run-time. Flags and mode
 * bits are passed through unconverted, which the static assertions make possible. Each call does
 * its own work without shared state here; the wrappers add code only where the run-time's types or
 * its way of reporting errors differ from what the header promises.
 */
#include <windows.h>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/utime.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "shared/fileio/failure.h"
#include "shared/fileio/file64.h"
#include "shared/fileio/flags.h"
#include "shared/win32/c_runtime.h"

// These values reach _open and come back from _stat64 untranslated, so a mismatch must stop the
// build.
static_assert(kOpenReadOnly == _O_RDONLY && kOpenWriteOnly == _O_WRONLY && kOpenReadWrite == _O_RDWR);
static_assert(kOpenAppend == _O_APPEND && kOpenCreate == _O_CREAT && kOpenTruncate == _O_TRUNC);
static_assert(kOpenExclusive == _O_EXCL && kOpenText == _O_TEXT && kOpenBinary == _O_BINARY);
static_assert(kModeTypeMask == _S_IFMT && kModeDirectory == _S_IFDIR && kModeOwnerReadWrite == (_S_IREAD | _S_IWRITE));

namespace {

// The run-time knows no other permission bits.
int owner_bits(uint32_t mode) { return static_cast<int>(mode & kModeOwnerReadWrite); }

int convert_status(int result, const struct _stat64& raw, gen_statbuf* status) {
  // Returns before the assignment, which is what leaves the caller's record alone on failure.
  if (result != 0) return -1;
  *status = {.device = raw.st_dev,
             .mode = raw.st_mode,
             .links = raw.st_nlink,
             .user = raw.st_uid,
             .group = raw.st_gid,
             .special_device = raw.st_rdev,
             .access_time = raw.st_atime,
             .modification_time = raw.st_mtime,
             .change_time = raw.st_ctime,
             .inode = raw.st_ino};
  // Must follow the assignment, which replaces the whole record.
  status->setSize(raw.st_size);
  return 0;
}

}  // namespace

int crt_open(const char* path, int flags, uint32_t permissions) { return _open(path, flags, owner_bits(permissions)); }

int crt_close(int descriptor) { return _close(descriptor); }

int crt_read(int descriptor, void* buffer, uint32_t count) { return _read(descriptor, buffer, count); }

int crt_write(int descriptor, const void* data, uint32_t count) { return _write(descriptor, data, count); }

// long has 32 bits on Windows, so the plain seek and tell calls could not go beyond 2 GiB.
int64_t crt_lseek(int descriptor, int64_t offset, int whence) { return _lseeki64(descriptor, offset, whence); }

int crt_chsize(int descriptor, int64_t length) {
  // _chsize_s returns the error code itself, not -1, so it is converted to the usual form.
  const errno_t error = _chsize_s(descriptor, length);
  return error == 0 ? 0 : fail_with_errno(error);
}

// Ends the translation between "\r\n" and "\n", so byte counts and offsets match the file.
void crt_set_binary(int descriptor) { _setmode(descriptor, _O_BINARY); }

std::FILE* crt_fopen(const char* path, const char* mode) { return std::fopen(path, mode); }

std::FILE* crt_freopen(const char* path, const char* mode, std::FILE* stream) {
  // The stream's old file is closed even when the new one cannot be opened, so checks that may
  // fail belong before this call.
  return std::freopen(path, mode, stream);
}

// On success the stream owns the descriptor, and closing the stream closes both.
std::FILE* crt_fdopen(int descriptor, const char* mode) { return _fdopen(descriptor, mode); }

int64_t crt_ftell(std::FILE* stream) { return _ftelli64(stream); }

int crt_fseek(std::FILE* stream, int64_t offset, int whence) { return _fseeki64(stream, offset, whence); }

void crt_set_inheritable(std::FILE* stream, bool inherit) {
  const int descriptor = _fileno(stream);
  const intptr_t handle = descriptor < 0 ? -1 : _get_osfhandle(descriptor);
  // Covers a stream without a descriptor as well as the run-time's negative values for a
  // descriptor without a handle.
  if (handle < 0) return;
  // The second argument selects the bit and the third gives its new value, so other handle flags
  // stay as they are.
  SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, inherit ? HANDLE_FLAG_INHERIT : 0);
}

int crt_stat(const char* path, gen_statbuf* status) {
  // The word struct is required, because a function has the same name.
  struct _stat64 raw = {};
  const int result = _stat64(path, &raw);
  return convert_status(result, raw, status);
}

int crt_fstat(int descriptor, gen_statbuf* status) {
  struct _stat64 raw = {};
  const int result = _fstat64(descriptor, &raw);
  return convert_status(result, raw, status);
}

int crt_access(const char* path, int mode) { return _access(path, mode); }

int crt_chmod(const char* path, uint32_t mode) { return _chmod(path, owner_bits(mode)); }

int crt_utime(const char* path, int64_t accessed, int64_t modified) {
  // The run-time's record takes the access time first, then the modification time.
  __utimbuf64 times = {accessed, modified};
  return _utime64(path, &times);
}

int crt_unlink(const char* path) { return _unlink(path); }

int crt_mkdir(const char* path) { return _mkdir(path); }

int crt_rmdir(const char* path) { return _rmdir(path); }

int crt_chdir(const char* path) { return _chdir(path); }

char* crt_getcwd(char* buffer, size_t size) { return _getcwd(buffer, static_cast<int>(size)); }

// Writes the name into the template itself, so the argument must be a writable buffer.
char* crt_mktemp(char* name_template) { return _mktemp(name_template); }

// The standard promises only a nonzero value on failure, so it is turned into -1.
int crt_rename(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : -1; }

// _putenv takes one text, such as "A=1", and copies it, so the temporary string may end with the
// call.
int crt_putenv(const char* name, const char* value) { return _putenv((std::string(name) + '=' + value).c_str()); }
