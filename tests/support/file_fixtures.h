// Small things that the tests of paths and files share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared/indgensys/current_directory.h"
#include "tests/support/library_string.h"
#include "tests/support/scratch_directory.h"

// With '/' for '\', so that the library's paths compare with the platform's in both builds.
inline std::string slashed(std::string path) {
  std::ranges::replace(path, '\\', '/');
  return path;
}

// Every byte value, CR LF and Ctrl-Z among them, over more than two blocks. Text mode would not carry it unharmed.
inline std::string awkward_bytes() {
  std::string bytes = "a\r\nb\n";
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i);
  return bytes + '\x1A';
}

constexpr int64_t kGiB = int64_t{1} << 30;

// Writes only the last byte, a 'z', so the file takes no room.
inline void make_sparse_file(const char* path, int64_t size) {
  std::ofstream(path, std::ios::binary).seekp(size - 1).put('z');
}

// A scratch directory that is the current one for as long as it lives.
class WorkingDirectory : public ScratchDirectory {
 public:
  WorkingDirectory() { enter(path()); }
  ~WorkingDirectory() { enter(previous_); }

  static void enter(const std::filesystem::path& directory) {
    std::filesystem::current_path(directory);
    gen_resetcwd();
  }

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
};
