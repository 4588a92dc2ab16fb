#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A new, empty directory that is removed with all it holds. It works through the standard library, not through the code
// under test. Names are relative to it and use '/'; paths come back absolute, with the platform's separator.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  // The path of an entry, or of the directory itself.
  std::string path(std::string_view name = {}) const;

  // Create an entry, with the directories that lead to it, and return its path. Contents are written byte for byte.
  std::string write(std::string_view name, std::string_view contents) const;
  std::string makeDirectory(std::string_view name) const;

  // A file's bytes; "<missing>" when it cannot be read.
  std::string read(std::string_view name) const;

  bool exists(std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// The path of a program or library that was built next to the running test program.
std::string beside_test_program(std::string_view file_name);
