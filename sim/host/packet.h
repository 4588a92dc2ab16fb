// The packets of a connection: eleven little-endian header words and a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct Packet {
  static constexpr int32_t kControl = 12;
  static constexpr int32_t kText = 14;
  static constexpr int32_t kReply = -1;

  static constexpr uint32_t kReplyWanted = 0x01;
  static constexpr uint32_t kOneWay = 0x02;
  static constexpr uint32_t kStrictWait = 0x40;

  uint32_t source = 0;
  uint32_t destination = 0;
  uint32_t serial = 0;
  uint32_t reply_to = 0;
  int32_t type = 0;
  int32_t id = 0;
  uint32_t flags = 0;
  uint32_t conversation = 0;
  uint32_t depth = 0;
  std::string body;  // Without the zero bytes that end it on the wire.
};

std::string encode(const Packet& packet);

// Cuts a byte stream into packets. It accepts only the form that encode() writes.
class PacketReader {
 public:
  void feed(std::string_view bytes) { pending_.append(bytes); }

  // Nothing while the next packet is incomplete, and for good once one was malformed.
  std::optional<Packet> next();

  bool malformed() const { return malformed_; }

 private:
  std::string pending_;
  bool malformed_ = false;
};

}  // namespace sim
