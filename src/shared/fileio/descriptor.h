// File descriptors of the C run-time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

// Owns a descriptor. A negative one means none, so the result of an open can be stored unchecked.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(other.release()) {}

  // Keeps errno.
  ~Descriptor();

  // Closes a file that was written to. False when there was none or the close fails.
  [[nodiscard]] bool finishWriting();

  int release() { return std::exchange(descriptor_, -1); }

  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// Return the number of bytes moved, or -1. A count beyond 32 bits is reported, and its low 32 bits are used.
int gen_read(int descriptor, void* buffer, uint64_t count);
int gen_write(int descriptor, const void* data, uint64_t count);

// How much of a file is read at a time to copy or compare it.
constexpr size_t kFileBlockSize = 8192;

// Copies the rest of `source` and closes both files. False, with errno set, unless every byte arrived.
[[nodiscard]] bool copy_to_end(Descriptor source, Descriptor target);
