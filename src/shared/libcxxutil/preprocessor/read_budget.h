#pragma once

#include <algorithm>
#include <cstdint>

// Bounds the text that one read may go through.
//
// Macros that use macros, and files that include files, let a few lines stand for more text than the host has time or
// memory for. So all text counts against one limit, which grows in step with the longest file.
class ReadBudget {
 public:
  // Counts a line of a file, of which `file_bytes` have been read so far.
  void countLine(uint64_t line_bytes, uint64_t file_bytes) {
    spent_ += line_bytes;
    limit_ = std::max(limit_, kBaseBytes + kBytesPerFileByte * file_bytes);
  }

  // Counts other work, as the equivalent of so many bytes. False when that passes the limit.
  [[nodiscard]] bool spend(uint64_t bytes) {
    spent_ += bytes;
    return spent_ <= limit_;
  }

 private:
  static constexpr uint64_t kBaseBytes = 4 << 20;
  static constexpr uint64_t kBytesPerFileByte = 64;

  uint64_t spent_ = 0;
  uint64_t limit_ = kBaseBytes;
};
