/*
 * Carries out file operations through the viewpath by choosing a path and handing it to the V_raw
 * functions. Opens first translate their flags or mode into a ViewpathAccess and let V_resolve
 * pick the file. The others expand a leading caret, try the first node and turn to the lower nodes
 * only after a failure. Decisions after a failure rest on errno, so nothing may disturb it between
 * a raw call and the test that follows.
 */
#include <cerrno>
#include <string_view>

#include "shared/fileio/failure.h"
#include "shared/indgensys/current_directory.h"
#include "shared/owners/scope_exit.h"
#include "shared/viewpath/lookup.h"
#include "shared/viewpath/viewpath.h"

namespace {

ViewpathAccess access_for_writing() { return viewpath().copy_up_for_writing ? kViewpathChange : kViewpathOverwrite; }

ViewpathAccess access_for_flags(int flags) {
  // Reading or appending needs the old contents, so the file must be copied up even in fast mode.
  // Write-only opens leave that to copy_up_for_writing.
  if (flags & (kOpenReadWrite | kOpenAppend)) return kViewpathChange;
  return flags & kOpenWriteOnly ? access_for_writing() : kViewpathRead;
}

ViewpathAccess access_for_mode(std::string_view mode) {
  // Any character outside this set, such as '+' or 'a', counts as a change: "r+b" gives
  // kViewpathChange, "rb" kViewpathRead, and "wb" depends on the mode.
  if (mode.find_first_not_of("bcnrtw") != std::string_view::npos) return kViewpathChange;
  return mode.find('w') != std::string_view::npos ? access_for_writing() : kViewpathRead;
}

// Keeps errno.
bool only_in_lower_node(const char* path) {
  ScopedValue keep_errno(errno);
  // V_access calls this function for write tests, so kAccessExists must not contain the write bit,
  // or the two would recurse without end.
  return V_rawaccess(path, kAccessExists) != 0 && V_access(path, kAccessExists) == 0;
}

// Returns 0, or -1 with errno set.
int bring_directory_up(const char* directory) {
  gen_statbuf status;
  if (V_statlower(directory, &status) != 0) return fail_with_errno(ENOENT);
  if (!status.isDirectory()) return fail_with_errno(ENOTDIR);
  return V_mkdirlike(directory) == 0 ? 0 : fail_with_errno(EPERM);
}

}  // namespace

int V_access(const char* path, int mode) {
  // The Windows access call knows existence, reading and writing, but no execute bit.
  if (mode & kAccessExecute) mode = (mode & ~kAccessExecute) | kAccessRead;
  if (!V_active() || !path) return V_rawaccess(path, mode);

  const GenString own = expand_caret(path);
  int result = V_rawaccess(own.get(), mode);
  // Any other error means that the first node has something here, which hides the lower nodes.
  if (result == 0 || !nothing_was_there()) return result;
  // A write would go to a copy in the first node, so the lower file needs only to exist.
  if (mode & kAccessWrite) return only_in_lower_node(own.get()) ? 0 : -1;
  visit_lower_nodes(own.get(), [&](const char* candidate) {
    result = V_rawaccess(candidate, mode);
    return result == 0 || !nothing_was_there();
  });
  return result;
}

int V_access_nowrite(const char* path, int mode) { return V_access(path, mode & ~kAccessWrite); }

int V_stat(const char* path, gen_statbuf* status) {
  if (!V_active() || !path || !status) return V_rawstat(path, status);

  int result = -1;
  // A file that is too large is still the one that an open would find.
  const auto exists = [&](const char* candidate) {
    result = V_rawstat(candidate, status);
    return result == 0 || errno == ERANGE;
  };
  const GenString own = expand_caret(path);
  // Unlike V_access, this moves on to the next node after every error but ERANGE.
  if (!exists(own.get())) visit_lower_nodes(own.get(), exists);
  return result;
}

int V_chdir(const char* path) {
  gen_resetcwd();
  if (!V_active() || !path) return V_rawchdir(path);
  if (*path == '\0') return fail_with_errno(ENOENT);

  const GenString own = expand_caret(path);
  // The second attempt runs only after the directory has been created in the first node.
  if (V_rawchdir(own.get()) != 0 && (bring_directory_up(own.get()) != 0 || V_rawchdir(own.get()) != 0)) return -1;
  V_setcwd(own.get());
  return 0;
}

int V_creat(const char* path, uint32_t permissions) {
  permissions &= kModeOwnerReadWrite;
  if (!V_active() || !path) return V_rawcreat(path, permissions);

  const GenString own = expand_caret(path);
  const int descriptor = V_rawcreat(own.get(), permissions);
  if (descriptor >= 0) return descriptor;
  const GenString directory(gen_dirname(own.get()));
  // A retry makes sense only if the parent directory was what the first node lacked; otherwise the
  // first errno stands.
  if (!only_in_lower_node(directory.get()) || V_mkdirlike(directory.get()) != 0) return -1;
  return V_rawcreat(own.get(), permissions);
}

int V_open(const char* path, int flags, uint32_t permissions) {
  const GenString resolved(V_resolve(path, access_for_flags(flags)));
  // When V_resolve gives null, V_rawopen returns -1 without touching the errno it set.
  return V_rawopen(resolved.get(), flags, permissions);
}

std::FILE* V_fopen(const char* path, const char* mode) {
  // Building a string_view from a null mode would be undefined.
  if (!mode) return nullptr;
  const GenString resolved(V_resolve(path, access_for_mode(mode)));
  return V_rawfopen(resolved.get(), mode);
}

std::FILE* V_freopen(const char* path, const char* mode, std::FILE* stream) {
  if (!mode || !stream) return nullptr;
  const GenString resolved(V_resolve(path, access_for_mode(mode)));
  return V_rawfreopen(resolved.get(), mode, stream);
}

int V_unlink(const char* path) {
  if (!V_active() || !path) return V_rawunlink(path);
  const GenString own = expand_caret(path);
  if (V_rawunlink(own.get()) == 0) return 0;
  return only_in_lower_node(own.get()) ? fail_with_errno(EPERM) : -1;
}
