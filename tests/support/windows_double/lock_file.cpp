// Unlike on Windows, others can open a held lock file, and it outlives a holder that is killed.

#include <cerrno>
#include <memory>
#include <string>

#include "shared/fileio/flags.h"
#include "shared/lockfile/platform.h"
#include "shared/win32/c_runtime.h"

namespace {

struct OpenFile {
  int descriptor = -1;
  std::string path;
};

}  // namespace

ExclusiveFile create_exclusive_file(const char* path) {
  const int descriptor = crt_open(path, kOpenReadWrite | kOpenCreate | kOpenExclusive, kModeOwnerReadWrite);
  if (descriptor < 0) return {.hopeless = errno == ENOENT || errno == ENOSPC};
  return {.handle = new OpenFile{descriptor, path}};
}

bool write_exclusive_file(void* handle, std::span<const std::byte> bytes) {
  const int size = static_cast<int>(bytes.size());
  return crt_write(static_cast<OpenFile*>(handle)->descriptor, bytes.data(), size) == size;
}

bool close_exclusive_file(void* handle) {
  const std::unique_ptr<OpenFile> file(static_cast<OpenFile*>(handle));
  crt_unlink(file->path.c_str());
  return crt_close(file->descriptor) == 0;
}

std::optional<uint32_t> volume_serial_number(const char* /*root*/) { return 0x00C0FFEE; }
