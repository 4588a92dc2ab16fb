#include "sim/host/packet.h"

namespace sim {
namespace {

constexpr uint32_t kWordBytes = 4;
constexpr uint32_t kHeaderBytes = 11 * kWordBytes;

// A text is padded to whole words and followed by a zero word.
uint32_t body_bytes(size_t text_length) {
  return static_cast<uint32_t>((text_length + kWordBytes - 1) / kWordBytes + 1) * kWordBytes;
}

uint32_t take_word(std::string_view& bytes) {
  uint32_t word = 0;
  for (uint32_t i = 0; i < kWordBytes; ++i) word |= uint32_t{static_cast<uint8_t>(bytes[i])} << 8 * i;
  bytes.remove_prefix(kWordBytes);
  return word;
}

}  // namespace

std::string encode(const Packet& packet) {
  const uint32_t body_length = body_bytes(packet.body.size());
  std::string bytes;
  for (const uint32_t word : {kHeaderBytes, body_length, packet.source, packet.destination, packet.serial,
                              packet.reply_to, static_cast<uint32_t>(packet.type), static_cast<uint32_t>(packet.id),
                              packet.flags, packet.conversation, packet.depth}) {
    for (uint32_t i = 0; i < kWordBytes; ++i) bytes += static_cast<char>(word >> 8 * i);
  }
  bytes += packet.body;
  bytes.resize(kHeaderBytes + body_length);
  return bytes;
}

std::optional<Packet> PacketReader::next() {
  if (malformed_ || pending_.size() < kHeaderBytes) return std::nullopt;

  std::string_view bytes = pending_;
  malformed_ = take_word(bytes) != kHeaderBytes;
  const uint32_t body_length = take_word(bytes);
  Packet packet{.source = take_word(bytes),
                .destination = take_word(bytes),
                .serial = take_word(bytes),
                .reply_to = take_word(bytes),
                .type = static_cast<int32_t>(take_word(bytes)),
                .id = static_cast<int32_t>(take_word(bytes)),
                .flags = take_word(bytes),
                .conversation = take_word(bytes),
                .depth = take_word(bytes)};
  if (malformed_ || bytes.size() < body_length) return std::nullopt;

  const std::string_view body = bytes.substr(0, body_length);
  packet.body = body.substr(0, body.find('\0'));
  malformed_ = body_length != body_bytes(packet.body.size()) ||
               body.find_first_not_of('\0', packet.body.size()) != std::string_view::npos;
  if (malformed_) return std::nullopt;

  pending_.erase(0, kHeaderBytes + body_length);
  return packet;
}

}  // namespace sim
