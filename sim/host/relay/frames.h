// What DllLink and the relay program say to each other: frames of a header and `size` bytes.
//
// The relay's first frame is `started`, sent before it loads the library, so that the link can tell a relay that Wine
// never started from one that started and then ended. Then the link sends a command and the relay ends it with `done`.
// In between, each `output` starts a nested round of commands, which the link ends with `answer`. So a request of the
// library costs one trip there and back.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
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
  started,  // Sent first, before the library is loaded.
  output,   // Carries the library's bytes.
  done,     // `value` is the command's result. Carries the link's failure, if any. Also ends the relay's start-up.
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

// Cuts a stream into frames. It reads ahead, since system calls are most of what a round trip costs.
class FrameReader {
 public:
  // `read(buffer, size)` waits for some bytes and returns their number. Once that is 0 there are no more frames.
  std::optional<Frame> next(const auto& read) {
    FrameHeader header;
    if (!fill(sizeof header, read)) return std::nullopt;
    std::memcpy(&header, pending_.data(), sizeof header);
    if (!fill(sizeof header + header.size, read)) return std::nullopt;
    Frame frame{header.kind, header.value, pending_.substr(sizeof header, header.size)};
    pending_.erase(0, sizeof header + header.size);
    return frame;
  }

 private:
  bool fill(size_t size, const auto& read) {
    while (pending_.size() < size) {
      const size_t count = read(chunk_.data(), chunk_.size());
      if (count == 0) return false;
      pending_.append(chunk_.data(), count);
    }
    return true;
  }

  std::string pending_;
  std::array<char, 16384> chunk_{};
};

}  // namespace sim
