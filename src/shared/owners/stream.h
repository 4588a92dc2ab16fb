#pragma once

#include <cstdio>
#include <memory>

struct StreamClose {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// Owns a standard stream, which may be null.
using Stream = std::unique_ptr<std::FILE, StreamClose>;

// Closes a stream that was written to. False when it was null, a write to it had failed or the close fails.
[[nodiscard]] inline bool finish_writing(Stream stream) {
  if (!stream) return false;
  const bool intact = std::ferror(stream.get()) == 0;
  return std::fclose(stream.release()) == 0 && intact;
}
