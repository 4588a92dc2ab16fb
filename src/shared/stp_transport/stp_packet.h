// A packet on the wire: a header of little-endian 32-bit words, the body, and padding to a multiple of four bytes.
#pragma once

#include <cstdint>

// Header word `type`. Packets of any other type but 0 go to the listeners registered for them.
constexpr int32_t STP_TYPE_IGNORED = 4;
constexpr int32_t STP_TYPE_SYNC = 5;
constexpr int32_t STP_TYPE_CHANNEL = 6;  // Not supported.
constexpr int32_t STP_TYPE_CONTROL = 12;
constexpr int32_t STP_TYPE_COMMAND = 13;  // A text body with "__action"; the reply carries "__ret".
constexpr int32_t STP_TYPE_ASCII = 14;
constexpr int32_t STP_TYPE_BINARY = 15;
constexpr int32_t STP_TYPE_REPLY = -1;

// Header word `id` of control packets.
constexpr int32_t CTL_MID_NEGOTIATE = 1;
constexpr int32_t CTL_MID_INTERFACE = 2;
constexpr int32_t CTL_MID_SYNC = 3;

// Header word `id` of replies, and of messages that the receiver is to recognise by their first word.
constexpr int32_t kSTPNoMessageId = -1;

// Header word `flags`. Other bits travel unchanged and mean nothing to the transport.
constexpr uint32_t STP_FLAG_REPLY_WANTED = 0x1;
constexpr uint32_t STP_FLAG_ONE_WAY = 0x2;
constexpr uint32_t STP_FLAG_NESTED_ONLY = 0x4;    // A busy receiver takes it only from deeper in its conversation.
constexpr uint32_t STP_FLAG_ANYTIME = 0x10;       // A busy receiver takes it whatever its conversation.
constexpr uint32_t STP_FLAG_STRICT_AWAIT = 0x40;  // Until the reply, the sender treats every packet as nested-only.
constexpr uint32_t STP_FLAG_LOW_WORD_FIRST = 0x200;

// The header that this library writes. A peer's may be shorter, and reads as if filled up with zeros, or longer.
struct STPMessageHeader {
  int32_t headerLength = 0;
  int32_t bodyLength = 0;  // Without the padding.
  int32_t srcRN = 0;       // Route number of the sending endpoint.
  int32_t dstRN = 0;       // Route number of the receiving endpoint.
  int32_t serial = 0;
  int32_t replyTo = 0;  // In a reply, the serial of its request.
  int32_t type = 0;
  int32_t id = 0;  // Position of the message in the receiver's table.
  uint32_t flags = 0;
  uint32_t conversation = 0;  // Node id in the high half, sequence number in the low half.
  int32_t depth = 0;          // Nesting depth within the conversation.
};

constexpr int32_t kSTPHeaderLength = 44;
static_assert(sizeof(STPMessageHeader) == kSTPHeaderLength);

// The bytes that a packet takes up in the stream.
constexpr int64_t stp_padded_length(int32_t headerLength, int32_t bodyLength) {
  return (int64_t{headerLength} + bodyLength + 3) & ~int64_t{3};
}
