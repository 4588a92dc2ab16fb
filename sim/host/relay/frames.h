// What DllLink and the relay program say to each other: frames of a header and `size` bytes.
//
// The link sends a command and the relay ends it with `done`. In between, each `output` starts a nested round of
// commands, which the link ends with `answer`. So a request of the library costs one trip there and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

enum class FrameKind : uint32_t {
  // From the link. `value` is the connection's id.
  open,  // Carries the service's name.
  negotiate,
  drive_idle,
  shutdown,
  wake,
  write,   // Carries bytes for the library, and gets no `done`.
  answer,  // Carries the receiver's result.

  // From the relay.
  output,  // Carries the library's bytes.
  done,    // `value` is the command's result. Carries the link's failure, if any. Also ends the relay's start-up.
};

struct FrameHeader {
  FrameKind kind = FrameKind::done;
  int32_t value = 0;
  uint32_t size = 0;
};

struct Frame {
  FrameKind kind = FrameKind::done;
  int32_t value = 0;
  std::string bytes;
};

// Both ends run on one machine, so the header travels as it lies in memory.
inline std::string encode_frame(FrameKind kind, int32_t value, std::string_view bytes) {
  const FrameHeader header{kind, value, static_cast<uint32_t>(bytes.size())};
  return std::string(reinterpret_cast<const char*>(&header), sizeof header).append(bytes);
}

// `read(buffer, size)` fills the buffer or returns false, and then so does this.
bool read_frame(Frame& frame, const auto& read) {
  FrameHeader header;
  if (!read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  frame = {header.kind, header.value, std::string(header.size, '\0')};
  return read(frame.bytes.data(), frame.bytes.size());
}

}  // namespace sim
