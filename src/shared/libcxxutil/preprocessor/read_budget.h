#pragma once

#include <cstdint>
#include <set>
#include <string>

// Keeps the work of one read in proportion to its input.
//
// Macros that use macros, and files that include files, let a few lines stand for more text than the host has time or
// memory for. So a file earns when it is read for the first time, however large it is, and text that is gone through
// again is paid for: the value of a macro, or a file that has been read before.
class ReadBudget {
 public:
  // What it costs to ask the file system for something, as the equivalent of so many bytes.
  static constexpr uint64_t kFileAccessBytes = 512;

  // True the first time that a file is named, by whichever path.
  bool isNewFile(const char* path);

  void earn(uint64_t input_bytes) { limit_ += kBytesPerInputByte * input_bytes; }
  void spend(uint64_t bytes) { spent_ += bytes; }
  bool overdrawn() const { return spent_ > limit_; }

 private:
  static constexpr uint64_t kBaseBytes = 16 << 20;
  static constexpr uint64_t kBytesPerInputByte = 64;

  uint64_t spent_ = 0;
  uint64_t limit_ = kBaseBytes;
  std::set<std::string> known_files_;
};
