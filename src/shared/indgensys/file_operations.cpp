#include "shared/indgensys/file_operations.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "shared/fileio/descriptor.h"
#include "shared/fileio/failure.h"
#include "shared/fileio/open.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/directory.h"
#include "shared/indgensys/file_identity.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/file_replacement.h"
#include "shared/indgensys/host.h"
#include "shared/indgensys/temp_names.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"
#include "shared/viewpath/lookup.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"
#include "shared/win32/file_system.h"

namespace {

// The directory part of `path`, or null when it has none or is a root itself.
GenString parent_of(const char* path) {
  GenString parent(gen_dirname(path));
  return gen_strequal_exact(parent.get(), path) ? nullptr : std::move(parent);
}

template <typename Visit>
void for_each_file(const char* dir, const char* extension, Visit visit) {
  DirectoryWalk walk(dir);
  walk.files_only = true;
  gen_setdirfilter(&walk, false, extension);
  while (gen_readdir(&walk)) visit(walk.path);
}

void remove_entries(const char* dir) {
  for (DirectoryWalk walk(dir); gen_readdir(&walk);) {
    if (!walk.is_directory) {
      gen_removefile(walk.path);
    } else if (walk.found->is_reparse_point) {
      // What a junction leads to lies outside the tree.
      crt_rmdir(walk.path);
    } else {
      gen_rmtree(walk.path);
    }
  }
}

// gen_samefile compares texts, so it sees through no link, short name or second drive letter.
bool is_one_file(const char* a, const char* b) {
  if (gen_samefile(a, b)) return true;
  const std::optional<FileId> id = file_id(a);
  return id && id == file_id(b);
}

// Creating `to` would empty the very file that is to be read, in whichever node of the viewpath that is found.
bool is_own_source(const char* from, const char* to) {
  const GenString target = expand_caret(to);
  if (V_rawaccess(target.get(), kAccessExists) != 0) return false;
  return gen_samefile(from, to) || is_one_file(GenString(V_resolve(from, kViewpathRead)).get(), target.get());
}

// Copies the rest of `source` into `target`, the file just created at `path`, which is removed unless every byte
// arrived.
int fill_new_file(Descriptor source, Descriptor target, const char* path) {
  if (!target) return -1;
  crt_set_binary(target.get());

  if (copy_to_end(std::move(source), std::move(target))) return 0;
  ScopedValue keep_errno(errno);
  gen_removefile(path);
  return -1;
}

// The bytes gather in a new file beside the one at `path`, which takes its name only once it is complete, so that no
// one finds half a file there.
int copy_over(Descriptor source, const char* path) {
  char* fresh = gen_tmpname_near(path, "new");
  const ScopeExit free_fresh([fresh] { std::free(fresh); });
  if (!fresh) return fail_with_errno(EEXIST);
  // The name was free a moment ago; the file gets the permissions that gen_creat gives.
  const int exclusive = kOpenWriteOnly | kOpenCreate | kOpenExclusive | kOpenBinary;
  if (fill_new_file(std::move(source), Descriptor(gen_rawopen(fresh, exclusive, kModeOwnerReadWrite)), fresh) != 0) {
    return -1;
  }
  if (replace_keeping_until_done(path, [&] { return crt_rename(fresh, path); }) == 0) return 0;
  ScopedValue keep_errno(errno);
  gen_removefile(fresh);
  return -1;
}

// Whether a `to` that cannot be overwritten, such as a read-only one, is replaced all the same.
enum class Unwritable : bool { kRefused, kReplaced };

int copy_file(const char* from, const char* to, Unwritable unwritable) {
  if (!from || !to) return fail_with_errno(ENOENT);
  if (is_own_source(from, to)) return fail_with_errno(EINVAL);
  Descriptor source(gen_open(from, kOpenReadOnly | kOpenBinary, 0));
  if (!source) return -1;

  const GenString target = expand_caret(to);
  if (V_rawaccess(target.get(), kAccessExists) != 0) {
    return fill_new_file(std::move(source), Descriptor(gen_creat(to, kModeAllReadWrite)), to);
  }
  // A directory moved aside would stay behind under the free name.
  if (gen_isdir(target.get()) == 1) return fail_with_errno(EISDIR);
  if (unwritable == Unwritable::kRefused && V_rawaccess(target.get(), kAccessWrite) != 0) return -1;
  return copy_over(std::move(source), target.get());
}

int copy_file_and_mode(const char* from, const char* to, Unwritable unwritable) {
  if (copy_file(from, to, unwritable) != 0) return -1;
  gen_copyfilemode(to, from);
  return 0;
}

}  // namespace

int gen_rawmkdir(const char* path, uint32_t /*mode*/) { return path ? crt_mkdir(path) : -1; }

int gen_mkdir(const char* path, uint32_t mode) {
  const std::string name = system_directory_name(or_empty(path));
  if (gen_rawmkdir(name.c_str(), mode) == 0) return 0;
  ScopedValue keep_errno(errno);
  return errno == EEXIST && gen_isdir(name.c_str()) == 1 ? 0 : -1;
}

int gen_mkdirp(const char* path, uint32_t mode) {
  if (const GenString parent = parent_of(path); gen_isdir(parent.get()) == 0) gen_mkdirp(parent.get(), mode);
  return gen_mkdir(path, mode);
}

bool gen_mkdirs(const char* path, uint32_t mode) {
  return gen_isdir(path) != 0 || (gen_mkdirs(parent_of(path).get(), mode) && gen_mkdir(path, mode) == 0);
}

int gen_removefile(const char* path) {
  if (is_null_or_empty(path)) return fail_with_errno(ENOENT);
  if (gen_isdir(path) == 1) return fail_with_errno(EISDIR);
  if (V_unlink(path) == 0) return 0;
  const uint32_t previous = gen_makegroupwritable(path, 0);
  if (V_unlink(path) == 0) return 0;
  restore_file_mode(path, previous);
  return -1;
}

int gen_removetree(const char* dir, bool remove_dir) {
  const std::string name = system_directory_name(or_empty(dir));
  // A link at the top is removed, not entered, as one inside is; gen_cleardir of one still empties what it leads to.
  if (!remove_dir || !is_reparse_point(name.c_str())) remove_entries(dir);
  return remove_dir ? crt_rmdir(name.c_str()) : 0;
}

int gen_rmtree(const char* dir) { return gen_removetree(dir, true); }

int gen_cleardir(const char* dir) { return gen_removetree(dir, false); }

int gen_removefiles(const char* dir) { return gen_removefilesbyext(dir, nullptr); }

int gen_removefilesexcept(const char* dir, const char* keep1, const char* keep2, const char* keep3) {
  const std::initializer_list<const char*> kept = {keep1, keep2, keep3};
  for_each_file(dir, nullptr, [&](const char* path) {
    const auto names_it = [&](const char* keep) { return gen_strequal_exact(keep, path); };
    if (std::ranges::none_of(kept, names_it)) gen_removefile(path);
  });
  return 0;
}

int gen_removefilesbyext(const char* dir, const char* extension) {
  for_each_file(dir, extension, gen_removefile);
  return 0;
}

int gen_rename(const char* from, const char* to) {
  if (is_null_or_empty(from) || is_null_or_empty(to)) return fail_with_errno(ENOENT);
  if (gen_isdir(from) == 1 || gen_isdir(to) == 1) return fail_with_errno(EISDIR);
  const bool free_name = V_rawaccess(to, kAccessExists) != 0;
  if (crt_rename(from, to) == 0) return 0;
  if (errno != EEXIST) {
    if (free_name) remove_leftover(to);
    return -1;
  }
  if (is_one_file(from, to)) return fail_with_errno(EEXIST);
  return replace_keeping_until_done(to, [&] { return crt_rename(from, to); });
}

int gen_movefile(const char* from, const char* to) {
  if (gen_rename(from, to) == 0) return 0;
  if (gen_copyfile_keepmode(from, to) != 0) return -1;
  gen_removefile(from);
  return 0;
}

int gen_movefiles(const char* from_dir, const char* to_dir, const char* extension) {
  for_each_file(from_dir, gen_strequal_exact(extension, "*") ? nullptr : extension, [&](const char* path) {
    gen_movefile(path, GenString(gen_pathcat(to_dir, gen_basename(path))).get());
  });
  return 0;
}

int gen_movefile_transacted(const char* from, const char* to) {
  return from && to && gen_isvistaorlater() && move_file_transacted(from, to) ? 0 : gen_rename(from, to);
}

int gen_copyfile(const char* from, const char* to) { return copy_file(from, to, Unwritable::kRefused); }

int gen_copyfile_mode(const char* from, const char* to) { return copy_file_and_mode(from, to, Unwritable::kRefused); }

int gen_copyfile_retry(const char* from, const char* to) { return copy_file_and_mode(from, to, Unwritable::kReplaced); }

int gen_truncate(const char* path, int64_t length) {
  const Descriptor file(gen_rawopen(path, kOpenReadWrite | kOpenBinary, 0));
  return file ? gen_ftruncate(file.get(), length) : -1;
}

int gen_ftruncate(int descriptor, int64_t length) { return crt_chsize(descriptor, length); }
