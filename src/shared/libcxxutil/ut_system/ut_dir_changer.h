#pragma once

#include "shared/owners/gen_ptr.h"

// Returns to the present current directory at the end of its life.
//
//   UTDirChanger in_build_directory(path, false);
//   if (in_build_directory.failed()) ...
class UTDirChanger {
 public:
  UTDirChanger();
  UTDirChanger(const char* directory, bool create) : UTDirChanger() { change(directory, create); }
  UTDirChanger(const UTDirChanger&) = delete;
  UTDirChanger& operator=(const UTDirChanger&) = delete;
  ~UTDirChanger();

  // Enters a directory, after making it and its parents if `create` is set. Null does nothing.
  void change(const char* directory, bool create);

  // Whether the last change was refused.
  bool failed() const { return failed_; }

 private:
  GenString saved_directory_;
  bool failed_ = false;
};
