#pragma once

#include <string>

#include <gtest/gtest.h>

#include "shared/indgensys/current_directory.h"
#include "shared/viewpath/viewpath.h"

// Makes a directory the current one, for the library too, for as long as it lives.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) : previous_(gen_getcwd()) { changeTo(path); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory() { changeTo(previous_); }

 private:
  static void changeTo(const std::string& path) { EXPECT_EQ(V_chdir(path.c_str()), 0) << path; }

  std::string previous_;
};
