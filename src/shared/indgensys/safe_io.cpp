#include "shared/indgensys/safe_io.h"

#include <cerrno>
#include <cstring>

#include "shared/fileio/file64.h"
#include "shared/fileio/open.h"
#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/file_info.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"

namespace {

size_t read_or_report(const char* name, void* buffer, size_t size, size_t count, std::FILE* stream) {
  const size_t items = std::fread(buffer, size, count, stream);
  if (items == 0) gen_perror(name ? "Error reading from '%s'" : "Error reading from file", name);
  return items;
}

// Keeps errno.
GenString subject_text(const char* name, const char* description) {
  ScopedValue keep_errno(errno);
  return GenString(description ? gen_strconcat4(description, " '", name, "'") : gen_strdup(name));
}

}  // namespace

std::FILE* gen_safe_fopen(const char* path, const char* description, const char* mode) {
  const char* letter = std::strpbrk(or_empty(mode), "rwa");
  const char purpose = letter ? *letter : 'r';
  if (gen_isdir(path) == 1) {
    errno = EISDIR;
  } else if (std::FILE* stream = gen_fopen(path, mode)) {
    if (purpose == 'a') gen_fseek64(stream, 0, SEEK_END);
    return stream;
  }

  const char* direction = purpose == 'r' ? "input" : "output";
  if (description) {
    PERROR_EXIT(1, "Unable to open %s '%s' for %s", description, path, direction);
  } else {
    PERROR_EXIT(1, "Unable to open %s for %s", path, direction);
  }
  return nullptr;
}

int32_t gen_safe_fread(const char* name, void* buffer, uint32_t size, uint32_t count, std::FILE* stream) {
  if (buffer) return static_cast<int32_t>(read_or_report(name, buffer, size, count, stream));
  gen_error("internal: null buffer passed to gen_safe_fread");
  return -1;
}

int64_t gen_safe_fread64(const char* name, void* buffer, uint64_t size, uint64_t count, std::FILE* stream) {
  if (buffer) return static_cast<int64_t>(read_or_report(name, buffer, size, count, stream));
  gen_error("internal: null buffer passed to gen_safe_fread64");
  return -1;
}

void* gen_safe_freadblock(const char* name, std::FILE* stream, void* buffer, uint64_t size) {
  if (!buffer) buffer = gen_calloc_hook(size, 1);
  if (buffer) read_or_report(name, buffer, size, 1, stream);
  return buffer;
}

int32_t gen_safe_fwrite(const char* name, const void* data, uint32_t size, uint32_t count, std::FILE* stream) {
  return static_cast<int32_t>(gen_safe_fwrite64(name, data, size, count, stream));
}

int64_t gen_safe_fwrite64(const char* name, const void* data, uint64_t size, uint64_t count, std::FILE* stream) {
  const size_t items = std::fwrite(data, size, count, stream);
  if (items < count) gen_perror(name ? "Error writing to '%s'" : "Error writing to file", name);
  return static_cast<int64_t>(items);
}

int gen_safe_fclose(const char* name, const char* description, std::FILE* stream) {
  if (!stream) {
    gen_error("Attempt to close NULL file %s", subject_text(name, description).get());
    return -1;
  }
  const int result = std::fclose(stream);
  if (result != 0) gen_perror("Error closing %s", subject_text(name, description).get());
  return result;
}

void gen_safe_fseek(const char* name, std::FILE* stream, int32_t offset, int whence) {
  if (gen_fseek64(stream, offset, whence) == 0) return;
  PERROR_EXIT(1, name ? "seek failed to %d in '%s'" : "seek failed to %d in file", offset, name);
}

void gen_safe_fseek64(const char* name, std::FILE* stream, int64_t offset, int whence) {
  if (gen_fseek64(stream, offset, whence) == 0) return;
  PERROR_EXIT(1, name ? "seek failed to 0x%I64x in '%s'" : "seek failed to 0x%I64x in file", offset, name);
}
