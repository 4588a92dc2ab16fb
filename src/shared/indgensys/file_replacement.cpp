#include "shared/indgensys/file_replacement.h"

#include <cerrno>
#include <cstdlib>

#include "shared/fileio/flags.h"
#include "shared/indgensys/file_operations.h"
#include "shared/indgensys/temp_names.h"
#include "shared/owners/scope_exit.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"

char* move_aside(const char* path) {
  char* aside = gen_tmpname_near(path, "old");
  if (!aside) {
    errno = EEXIST;
    return nullptr;
  }
  if (crt_rename(path, aside) == 0) return aside;
  ScopedValue keep_errno(errno);
  std::free(aside);
  return nullptr;
}

void remove_leftover(const char* path) {
  ScopedValue keep_errno(errno);
  if (V_rawaccess(path, kAccessExists) == 0) gen_removefile(path);
}

void finish_replacing(const char* path, char* aside, bool replaced) {
  const ScopeExit free_aside([aside] { std::free(aside); });
  ScopedValue keep_errno(errno);
  if (replaced) {
    gen_removefile(aside);
    return;
  }
  // The old file cannot have its name back while another file holds it.
  remove_leftover(path);
  crt_rename(aside, path);
}
