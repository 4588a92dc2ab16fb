#include "shared/indconfig/find_config.h"

#include "shared/indconfig/user_dirs.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgensys/file_info.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"

namespace {

enum class Accept { kAnything, kFilesOnly };

// A search for one name. Once that is settled, further places are ignored and not even worked out.
class Search {
 public:
  Search(const char* name, int mode) : name_(name), mode_(mode), settled_(!name || gen_isabspath(name)) {
    if (name && settled_) consider(GenString(gen_strdup(name)), Accept::kFilesOnly);
  }

  void in(const char* directory, Accept accept) {
    if (!settled_ && directory) consider(GenString(gen_pathcat(directory, name_)), accept);
  }

  void inUserDirectories() {
    if (!settled_) in(gen_getuserconfigverdir(false, nullptr), Accept::kFilesOnly);
    if (!settled_) in(gen_getuserconfigdir(false, nullptr), Accept::kFilesOnly);
  }

  void inEach(const InstallType* types, const char* (*directory_of)(InstallType)) {
    for (; !settled_ && types && *types != kInstallListEnd; ++types) in(directory_of(*types), Accept::kAnything);
  }

  void inEach(const char* const* directories) {
    for (; directories && *directories; ++directories) in(*directories, Accept::kFilesOnly);
  }

  void inInstallations(const InstallType* types, bool defaults_only) {
    if (!defaults_only) inEach(types, gen_getinstallconfigdir);
    inEach(types, gen_getsitedefaultconfigdir);
  }

  bool settled() const { return settled_; }
  char* release() { return found_.release(); }

 private:
  void consider(GenString path, Accept accept) {
    if (accept == Accept::kFilesOnly && gen_isdir(path.get()) == 1) return;
    if (!gen_pathusable(path.get(), mode_)) return;
    found_ = std::move(path);
    settled_ = true;
  }

  const char* name_ = nullptr;
  int mode_ = 0;
  bool settled_ = false;
  GenString found_;
};

GenString settings_file(const char* directory, const char* subdirectory, const char* name) {
  const GenString file(gen_replaceext(name, ".cfg"));
  return GenString(gen_pathjoin_cat(directory, subdirectory, file.get()));
}

bool is_readable(const GenString& path) { return V_access(path.get(), kAccessRead) == 0; }

}  // namespace

bool gen_pathusable(const char* path, int mode) {
  return V_access(path, mode) == 0 || (mode == kAccessExecute && gen_exeexists(path) == 1);
}

char* gen_findininstalldirs(const InstallType* types, const char* name, int mode) {
  Search search(name, mode);
  search.inEach(types, gen_getinstalldir);
  return search.release();
}

char* gen_findconfigfile(const InstallType* types, bool defaults_only, const char* name, int mode) {
  return types ? gen_findconfigfile_in(types, nullptr, defaults_only, name, mode) : nullptr;
}

char* gen_findconfigfile_in(const InstallType* types, const char* extra_directory, bool defaults_only, const char* name,
                            int mode) {
  Search search(name, mode);
  if (!defaults_only) search.inUserDirectories();
  search.in(extra_directory, Accept::kAnything);
  search.inInstallations(types, defaults_only);
  return search.release();
}

char* gen_findconfigfile_list(const char* name, int mode, bool defaults_only, const char* const* before,
                              const char* const* after, char** error_text) {
  if (error_text) *error_text = nullptr;
  Search search(name, mode);
  if (!defaults_only) search.inUserDirectories();
  search.inEach(before);
  if (!search.settled() && !defaults_only) search.in(gen_getideconfigdir(), Accept::kFilesOnly);
  if (!search.settled()) search.in(gen_getsitedefaultconfigdir(kInstallIde), Accept::kFilesOnly);
  search.inEach(after);
  return search.release();
}

char* gen_getcfgfile(const char* directory, const char* name, bool fallback, bool allow_override) {
  if (allow_override) {
    GenString overriding = settings_file(directory, "override", name);
    if (is_readable(overriding)) return overriding.release();
  }
  GenString common(gen_pathcat(directory, "orx.cfg"));
  if (!fallback || is_readable(common)) return common.release();
  return settings_file(directory, nullptr, name).release();
}
