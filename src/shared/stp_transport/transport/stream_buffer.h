#pragma once

#include <cstdint>

// One direction of a transport's byte stream. An in-process peer reads and resets the fields through their addresses,
// so the record never moves. No block is larger than INT32_MAX bytes.
struct STPStreamBuffer {
  explicit STPStreamBuffer(int size);
  STPStreamBuffer(const STPStreamBuffer&) = delete;
  STPStreamBuffer& operator=(const STPStreamBuffer&) = delete;
  ~STPStreamBuffer();

  char* pending() const { return buf + start; }
  char* end() const { return buf + start + len; }
  int room() const { return capacity - start - len; }

  // Moves the pending bytes to the start of a new block of `size` bytes.
  void reallocate(int64_t size);

  // Appends a packet and leaves room for its padding, growing as needed.
  void appendPacket(const char* packet, int headerLength, int bodyLength);

  void consume(int count) {
    start += count;
    len -= count;
  }

  // For a buffer with nothing pending: starts again at the front, and gives up an oversized block.
  void rewind();

  // Drops what is pending and returns to the size of construction.
  void reset();

  int start = 0;  // Offset of the first pending byte.
  int len = 0;    // Number of pending bytes.
  int baseSize = 0;
  int capacity = 0;
  char* buf = nullptr;
};
