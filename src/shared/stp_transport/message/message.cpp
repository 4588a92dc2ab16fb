// Creating messages, and their headers.
#include <algorithm>
#include <cstring>

#include "shared/indgen/strings.h"
#include "shared/stp_transport/stp_message.h"

namespace {

constexpr int kInitialCapacity = kSTPHeaderLength + 64;

// The text readers stop only at a NUL, which a peer cannot be trusted to send.
int capacity_with_terminator(int length) {
  return static_cast<int>(std::min<int64_t>(int64_t{length} + sizeof(uint32_t), INT32_MAX));
}

}  // namespace

STPMessage::STPMessage(int srcRN, int dstRN, int type, int id, int replyTo, uint32_t flags, uint32_t conversation,
                       int depth)
    : UTByteBuffer(kInitialCapacity),
      header{.headerLength = kSTPHeaderLength,
             .srcRN = srcRN,
             .dstRN = dstRN,
             .replyTo = replyTo,
             .type = type,
             .id = id,
             .flags = flags,
             .conversation = conversation,
             .depth = depth} {
  seekWrite(kSTPHeaderLength);
  applyWordOrder();
}

STPMessage::STPMessage(ForReading /*tag*/, const void* bytes, int length, int bodyOffset)
    : UTByteBuffer(capacity_with_terminator(length)),
      searchStart(bodyOffset),
      searchEnd(length),
      asciiNext(bodyOffset) {
  putText({static_cast<const char*>(bytes), static_cast<size_t>(length)});
  seekRead(bodyOffset);
}

STPMessage::STPMessage(const void* bytes, int headerLength, int bodyLength)
    : STPMessage(ForReading{}, bytes, headerLength + bodyLength, headerLength) {
  std::memcpy(&header, bytes, std::min(headerLength, kSTPHeaderLength));
  applyWordOrder();
}

STPMessage::STPMessage(const char* name) : STPMessage(0, 0, 0, 0, 0, 0, 0, 0) {
  if (!is_null_or_empty(name)) putAsciiBareWord(name);
  const int end = length();
  putU32(0);
  seekWrite(end);
}

STPMessagePtr STPMessage::fromAsciiText(const char* text) {
  text = or_empty(text);
  return STPMessagePtr(new STPMessage(ForReading{}, text, static_cast<int>(std::strlen(text)), 0));
}

void STPMessage::stampHeader(int serial) {
  header.serial = serial;
  putU32(0);
  writeHeader();
}

void STPMessage::writeHeader() {
  if (length() < kSTPHeaderLength) seekWrite(kSTPHeaderLength);
  header.headerLength = kSTPHeaderLength;
  header.bodyLength = length() - kSTPHeaderLength;
  std::memcpy(data(), &header, kSTPHeaderLength);
  applyWordOrder();
}

const char* STPMessage::getPacket(int* headerLength, int* bodyLength) const {
  *headerLength = header.headerLength;
  *bodyLength = header.bodyLength;
  return data();
}

void STPMessage::applyWordOrder() { lowWordFirst = (header.flags & STP_FLAG_LOW_WORD_FIRST) != 0; }
