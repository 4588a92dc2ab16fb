// Storage, positioning and writing.
#include "shared/libcxxutil/containers/ut_byte_buffer.h"

#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Grows, positions and fills a byte buffer made of one block and two offsets, read_ and end_. The
// put methods make room, align end_ and copy there, while the poke methods write at the caller's
// offset and leave end_ where it was. Growing may move the block, so addresses are formed from
// data() only afterwards. Sizes are added up in 64 bits, and positions are clamped to the
// capacity.
constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max();
constexpr int64_t kFirstBlockSpare = 14;

// The two words of a 64-bit value, in the order in which they are stored.
std::pair<uint32_t, uint32_t> split_words(uint64_t value, bool low_word_first) {
  // Rotating by 32 swaps the halves: 0x1111111122222222 then yields 0x11111111 first and
  // 0x22222222 second.
  if (!low_word_first) value = std::rotl(value, 32);
  return {static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}

}  // namespace

UTByteBuffer::UTByteBuffer(int32_t capacity) : capacity_(std::max(capacity, 0)) {
  storage_ = make_gen_block<char>(capacity_);
}

UTByteBuffer::UTByteBuffer(const void* bytes, int32_t length) : UTByteBuffer(length) {
  // capacity_ is the length with negatives already raised to 0; the raw length would turn into a
  // huge size_t.
  putText({static_cast<const char*>(bytes), static_cast<size_t>(capacity_)});
}

char* UTByteBuffer::grow(int64_t need) {
  need = std::max<int64_t>(need, 0);
  const int64_t wanted = capacity_ == 0 ? need + kFirstBlockSpare : 2 * int64_t{capacity_} + need;
  // Tests what is needed, not what is wanted: at capacity 1500000000 and need 10, the doubled size
  // is over the limit and is merely cut to it below.
  if (capacity_ + need > kMaxCapacity) {
    gen_out_of_memory(wanted);
    std::abort();  // Should the exit hook return, the caller would write past the storage.
  }

  const auto capacity = static_cast<int32_t>(std::min(wanted, kMaxCapacity));
  storage_.reset(static_cast<char*>(gen_realloc_hook(storage_.release(), capacity)));
  // Reallocation leaves the added bytes undefined, and skipped padding relies on their being zero.
  std::memset(data() + capacity_, 0, capacity - capacity_);
  capacity_ = capacity;
  return data() + end_;
}

int32_t UTByteBuffer::seekRead(int32_t offset) {
  return std::exchange(read_, offset > capacity_ ? end_ : std::max(offset, 0));
}

int32_t UTByteBuffer::seekWrite(int32_t offset) {
  if (offset > capacity_) grow(offset - capacity_);
  return std::exchange(end_, std::max(offset, 0));
}

int32_t UTByteBuffer::skip(int32_t count) {
  // The sum is taken in 64 bits so that a large count cannot overflow before the clamp.
  return std::exchange(read_, static_cast<int32_t>(std::clamp<int64_t>(int64_t{read_} + count, 0, end_)));
}

void UTByteBuffer::setReadable(int32_t count) { end_ = read_ + std::clamp(count, 0, capacity_ - read_); }

void UTByteBuffer::seekFromEnd(int32_t count) { read_ = end_ - std::clamp(count, 0, end_); }

void UTByteBuffer::compact() {
  if (read_ == 0) return;
  // Moves everything up to the capacity, so bytes poked beyond the end of data keep their distance
  // from it.
  std::memmove(data(), data() + read_, capacity_ - read_);
  // Must come before read_ is reset, since bytesLeft depends on it.
  end_ = bytesLeft();
  read_ = 0;
}

void UTByteBuffer::putU64(uint64_t value) {
  const auto [first, second] = split_words(value, lowWordFirst);
  putU32(first);
  putU32(second);
}

void UTByteBuffer::putString(const char* text) {
  // An empty string has size 1 and so stays distinct from null, which has size 0.
  const size_t size = text ? std::strlen(text) + 1 : 0;
  putU32(static_cast<uint32_t>(size));
  putText({text, size});
}

void UTByteBuffer::putArray(const void* elements, int32_t count, int32_t element_size) {
  if (lowWordFirst) putU8(static_cast<uint8_t>(element_size));
  if (element_size <= 0) return;

  const int64_t size = int64_t{std::max(count, 0)} * element_size;
  // Reserves the worst padding as well: two 4-byte elements at offset 5 reserve 11 bytes, start at
  // 8 and end at 16.
  ensureRoom(size + element_size - 1);
  const int64_t offset = aligned(end_, elementAlignment(element_size));
  // Between equal sizes the conversion is its own inverse.
  ut_convert_array(data() + offset, element_size, elements, element_size, count, lowWordFirst);
  end_ = static_cast<int32_t>(offset + size);
}

void UTByteBuffer::putCountedArray(const void* elements, int32_t count, int32_t element_size) {
  putU32(std::max(count, 0));
  putArray(elements, count, element_size);
}

void UTByteBuffer::pokeU32(int32_t* offset, uint32_t value) {
  const int64_t start = aligned(std::max(*offset, 0), sizeof(value));
  const int64_t end = start + int64_t{sizeof(value)};
  if (end > capacity_) grow(end - capacity_);
  std::memcpy(data() + start, &value, sizeof(value));
  *offset = static_cast<int32_t>(end);
}

void UTByteBuffer::pokeU64(int32_t* offset, uint64_t value) {
  const auto [first, second] = split_words(value, lowWordFirst);
  pokeU32(offset, first);
  pokeU32(offset, second);
}

void UTByteBuffer::pokeArray(int32_t* offset, const void* elements, int32_t count, int32_t element_size) {
  // Borrows the end of data as the write position for putArray. Putting it back yields the array's
  // end for *offset and cannot grow the storage, which never shrinks.
  const int32_t end_of_data = seekWrite(*offset);
  putArray(elements, count, element_size);
  *offset = seekWrite(end_of_data);
}
