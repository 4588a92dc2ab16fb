#include "shared/stp_transport/transport/stream_buffer.h"

#include <algorithm>
#include <cstring>

#include "shared/owners/gen_ptr.h"
#include "shared/stp_transport/stp_packet.h"

namespace {

// 4 MiB and the longest header.
constexpr int kLargestIdleBlock = 4194432;

}  // namespace

STPStreamBuffer::STPStreamBuffer(int size) : baseSize(std::max(size, 1)) { reallocate(baseSize); }

STPStreamBuffer::~STPStreamBuffer() { gen_free_hook(buf); }

void STPStreamBuffer::reallocate(int64_t size) {
  capacity = static_cast<int>(std::min<int64_t>(size, INT32_MAX));
  const GenBlock<char> old(buf);
  buf = make_gen_block<char>(capacity).release();
  if (len > 0) std::memcpy(buf, &old[start], len);
  start = 0;
}

void STPStreamBuffer::appendPacket(const char* packet, int headerLength, int bodyLength) {
  const int64_t padded = stp_padded_length(headerLength, bodyLength);
  if (padded > room()) reallocate(len + std::max<int64_t>(len, padded));
  if (padded > room()) gen_out_of_memory(len + padded);
  std::memcpy(end(), packet, headerLength + bodyLength);
  len += static_cast<int>(padded);
}

void STPStreamBuffer::rewind() {
  start = 0;
  if (capacity > kLargestIdleBlock) reallocate(kLargestIdleBlock);
}

void STPStreamBuffer::reset() {
  len = 0;
  reallocate(baseSize);
}
