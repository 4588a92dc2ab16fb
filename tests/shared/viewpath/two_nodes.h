#pragma once

#include <string>

#include "shared/indgen/text_file.h"
#include "shared/indgensys/environment.h"
#include "shared/viewpath/viewpath.h"
#include "tests/support/file_fixtures.h"

// The working tree W, which is the current directory, and the tree B with the files f and sub/g. For a child process.
class TwoNodes : public WorkingDirectory {
 public:
  TwoNodes() {
    write("B/f", "lower");
    write("B/sub/g", "lower g");
    enter(makeDirectory("W"));
  }

  explicit TwoNodes(ViewpathMode mode) : TwoNodes() { activate("NVPATH", path("W") + ";" + path("B"), mode); }

  static void activate(const char* variable, const std::string& list, ViewpathMode mode = kViewpathFast) {
    gen_setenv(variable, list.c_str());
    gen_viewpathing(mode);
  }
};

// The first line of the file that the viewpath finds.
inline std::string seen_at(const std::string& path) { return take_string(gen_readfirstline(path.c_str())); }
