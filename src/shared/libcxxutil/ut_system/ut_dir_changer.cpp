#include "shared/libcxxutil/ut_system/ut_dir_changer.h"

#include <cstdint>

#include "shared/indgen/concat.h"
#include "shared/indgensys/current_directory.h"
#include "shared/indgensys/file_operations.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr uint32_t kOpenToAll = 0777;

}  // namespace

// The host can change directory without the library's cache noticing, so both functions drop the cache first.

UTDirChanger::UTDirChanger() {
  gen_resetcwd();
  saved_directory_.reset(gen_strdup(gen_getcwd()));
}

void UTDirChanger::change(const char* directory, bool create) {
  if (!directory) return;
  gen_resetcwd();
  const GenString path(gen_abspath(directory));
  if (create) gen_mkdirp(path.get(), kOpenToAll);
  failed_ = V_chdir(path.get()) == -1;
}

UTDirChanger::~UTDirChanger() { V_chdir(saved_directory_.get()); }
