#include "shared/indgensys/file_info.h"

#include <cerrno>

#include "shared/fileio/descriptor.h"
#include "shared/fileio/file64.h"
#include "shared/fileio/open.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/current_directory.h"
#include "shared/indgensys/environment.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"
#include "shared/win32/file_system.h"

namespace {

constexpr uint32_t kModeOfMissingFile = 0664;
constexpr uint32_t kAllBits = UINT32_MAX;
constexpr uint32_t kReadOnlyBits = 0155;

uint32_t change_mode(const char* path, uint32_t mode, uint32_t keep, uint32_t add) {
  const uint32_t previous = gen_getfilemode(path, &mode);
  if (path) crt_chmod(path, (mode & keep) | add);
  return previous;
}

}  // namespace

std::string system_directory_name(const char* path) {
  std::string name = path;
  if (name.size() < 2) return name;
  const bool is_root = gen_isroot(path, static_cast<int>(name.size()));
  const bool ends_in_separator = gen_isdirsep(name.back());
  if (is_root && !ends_in_separator) name += '\\';
  if (!is_root && ends_in_separator) name.pop_back();
  return name;
}

int gen_isdir(const char* path) {
  if (is_null_or_empty(path)) return -1;
  const std::string name = system_directory_name(path);
  const PathKind kind = V_active() ? PathKind::kMissing : path_kind(name.c_str());
  if (kind != PathKind::kMissing) return kind == PathKind::kDirectory ? 1 : 0;
  gen_statbuf status;
  return gen_stat(name.c_str(), &status) == 0 && status.isDirectory() ? 1 : 0;
}

int gen_isdirin(const char* dir, const char* name) { return gen_isdir(GenString(gen_pathcat(dir, name)).get()); }

int gen_exeexists(const char* path) {
  if (is_null_or_empty(path)) return -1;
  const GenString file(gen_fileext(path) ? gen_strdup(path) : gen_replaceext(path, ".exe"));
  const PathKind kind = path_kind(file.get());
  if (kind == PathKind::kMissing) return -1;
  return kind == PathKind::kFile ? 1 : 0;
}

bool gen_exists(const char* path) {
  ScopedValue keep_errno(errno);
  return V_access(path, kAccessExists) == 0;
}

bool gen_islink(const char* /*path*/) { return false; }

int gen_readlink(const char* /*path*/, char* /*buffer*/, int /*size*/) { return -1; }

int gen_isnewer(const char* path, const char* other) {
  gen_statbuf status;
  return gen_isnewerthan(path, gen_stat(other, &status) == 0 ? status.modification_time : INT64_MIN);
}

int gen_isnewerthan(const char* path, int64_t time) {
  gen_statbuf status;
  if (gen_stat(path, &status) != 0) return -1;
  return status.modification_time > time ? 1 : 0;
}

uint32_t gen_getfilemode(const char* path, uint32_t* mode) {
  gen_statbuf status;
  const bool exists = gen_stat(path, &status) == 0;
  if (mode && *mode == 0) *mode = exists ? status.mode : kModeOfMissingFile;
  return status.mode;
}

uint32_t gen_makeunreadable(const char* path, uint32_t mode) { return change_mode(path, mode, 0333, 0); }
uint32_t gen_makereadonly(const char* path, uint32_t mode) { return change_mode(path, mode, kReadOnlyBits, 0); }
uint32_t gen_makereadable(const char* path, uint32_t mode) { return change_mode(path, mode, kAllBits, 0440); }
uint32_t gen_makewritable(const char* path, uint32_t mode) { return change_mode(path, mode, kAllBits, 0220); }
uint32_t gen_makegroupwritable(const char* path, uint32_t mode) { return change_mode(path, mode, kAllBits, 0660); }
uint32_t gen_makeownerwritable(const char* path, uint32_t mode) { return change_mode(path, mode, kReadOnlyBits, 0200); }
uint32_t gen_makeexecutable(const char* path) { return change_mode(path, 0, kAllBits, 0110); }

void restore_file_mode(const char* path, uint32_t previous) {
  ScopedValue keep_errno(errno);
  if (path && previous != 0) crt_chmod(path, previous);
}

uint32_t gen_copyfilemode(const char* to, const char* from) {
  const uint32_t mode = gen_getfilemode(from, nullptr);
  if (to && mode != 0) crt_chmod(to, mode);
  return mode;
}

int gen_setfiletimes(const char* path, int64_t accessed, int64_t modified, bool now) {
  if (now) accessed = modified = gen_time(nullptr);
  return path ? crt_utime(path, accessed, modified) : -1;
}

int gen_copyfiletimes(const char* from, const char* to) {
  ScopedValue keep_errno(errno);
  gen_statbuf status;
  if (gen_stat(from, &status) != 0) return -1;
  return gen_setfiletimes(to, status.access_time, status.modification_time, false);
}

int gen_touch(const char* path) {
  if (!path) return -1;
  // For reading too, so that the viewpath copies a lower node's file up instead of hiding it.
  if (Descriptor(gen_open(path, kOpenReadWrite | kOpenCreate | kOpenExclusive, kModeAllReadWrite))) return 0;
  if (errno != EEXIST) return -1;
  if (gen_setfiletimes(path, 0, 0, true) == 0) return 0;
  if (errno != EACCES) return -1;

  const uint32_t previous = gen_makegroupwritable(path, 0);
  const int result = gen_setfiletimes(path, 0, 0, true);
  restore_file_mode(path, previous);
  return result;
}
