#pragma once

#include <string>

#include "shared/indgensys/temp_names.h"
#include "shared/owners/scope_exit.h"
#include "tests/support/scratch_directory.h"

// A scratch directory that the library takes for the temporary one. Only one may live at a time.
class TemporaryDirectory : public ScratchDirectory {
 public:
  TemporaryDirectory() { path_ = path(); }

 private:
  static inline std::string path_;
  ScopedValue<decltype(gen_tempdir_hook)> hook_{gen_tempdir_hook, [](const char*) { return path_.c_str(); }};
};
