// Reading. Every length and count in here may come from a peer.
#include "shared/indgen/concat.h"
#include "shared/libcxxutil/containers/ut_byte_buffer.h"

namespace {

// Decodes values, strings and arrays from a buffer whose contents may be cut short or claim too
// much. Every read goes through take, which keeps the range within the data and moves the caller's
// offset; the callers then judge by the number of bytes they got. The get methods pass read_ as
// that offset and so share this code. Arrays also go through ut_convert_array, which writing uses
// too.
constexpr bool is_short_integer_size(size_t size) { return size == 1 || size == 2 || size == 4; }

// Copies through a local value because stored 64-bit elements are aligned only to 4.
void copy_swapping_words(char* output, const char* stored, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint64_t value = 0;
    std::memcpy(&value, stored + i * sizeof(value), sizeof(value));
    value = std::rotl(value, 32);
    std::memcpy(output + i * sizeof(value), &value, sizeof(value));
  }
}

}  // namespace

void ut_convert_array(void* output, int32_t output_size, const void* stored, int32_t stored_size, int32_t count,
                      bool low_word_first) {
  if (count <= 0 || output_size <= 0) return;
  char* to = static_cast<char*>(output);
  const char* from = static_cast<const char*>(stored);
  const size_t elements = count;
  const size_t kept = std::min(output_size, stored_size);

  if (output_size == stored_size && kept == sizeof(uint64_t) && !low_word_first) {
    copy_swapping_words(to, from, elements);
  } else if (output_size == stored_size && (kept == sizeof(uint64_t) || is_short_integer_size(kept))) {
    std::memcpy(to, from, elements * kept);
  } else {
    // Zeros first, then the low bytes: widening 34 12 from 2 to 4 bytes gives 34 12 00 00, still
    // 0x1234. A negative 16-bit number therefore becomes a positive 32-bit one.
    std::memset(to, 0, elements * output_size);
    if (!is_short_integer_size(kept)) return;
    for (size_t i = 0; i < elements; ++i) std::memcpy(to + i * output_size, from + i * stored_size, kept);
  }
}

std::string_view UTByteBuffer::take(int32_t* offset, int64_t size, int32_t alignment) const {
  // Aligning can step past the data, hence the minimum: with the end at 6, offset 5 aligned to 4
  // would be 8 and becomes 6, with nothing taken.
  const int64_t start = std::min<int64_t>(aligned(std::max(*offset, 0), alignment), end_);
  const int64_t taken = std::min(size, end_ - start);
  *offset = static_cast<int32_t>(start + taken);
  return {data() + start, static_cast<size_t>(taken)};
}

template <typename Value>
Value UTByteBuffer::takeValue(int32_t* offset) const {
  const std::string_view bytes = take(offset, sizeof(Value), sizeof(Value));
  Value value = 0;
  // Three remaining bytes of a 32-bit value are consumed but give 0; two become its low half.
  if (is_short_integer_size(bytes.size())) std::memcpy(&value, bytes.data(), bytes.size());
  return value;
}

std::string_view UTByteBuffer::takeString(int32_t* offset) const {
  const uint32_t size = peekU32(offset);  // Unsigned, so that a negative length runs past the data too.
  // Moves the offset even when the string is cut short, so it then stands at the end of data.
  const std::string_view bytes = take(offset, size, 1);
  return bytes.size() == size ? bytes : std::string_view();
}

uint8_t UTByteBuffer::peekU8(int32_t* offset) const { return takeValue<uint8_t>(offset); }

uint16_t UTByteBuffer::peekU16(int32_t* offset) const { return takeValue<uint16_t>(offset); }

uint32_t UTByteBuffer::peekU32(int32_t* offset) const { return takeValue<uint32_t>(offset); }

uint64_t UTByteBuffer::peekU64(int32_t* offset) const {
  // Two statements, because the words must be read in stored order and operands of one expression
  // have no fixed order.
  const uint64_t first = peekU32(offset);
  const uint64_t second = peekU32(offset);
  return lowWordFirst ? second << 32 | first : first << 32 | second;
}

char* UTByteBuffer::peekStringCopy(int32_t* offset) const {
  const std::string_view bytes = takeString(offset);
  // A stored empty string still has its NUL, so it gives a copy and not null.
  return bytes.empty() ? nullptr : new_library_string(bytes);
}

const char* UTByteBuffer::peekStringRef(int32_t* offset) const {
  const std::string_view bytes = takeString(offset);
  // The caller will read up to a NUL, so one must lie within the string's own bytes.
  return bytes.find('\0') == std::string_view::npos ? nullptr : bytes.data();
}

void UTByteBuffer::peekArray(int32_t* offset, void* output, int32_t count, int32_t element_size) const {
  count = std::max(count, 0);
  element_size = std::max(element_size, 0);
  // With lowWordFirst the data names its own element size, which may differ from the one asked
  // for; the conversion bridges the two.
  const int32_t stored_size = lowWordFirst ? peekU8(offset) : element_size;
  const std::string_view stored = take(offset, int64_t{count} * stored_size, elementAlignment(stored_size));
  // Drops a partial last element: 10 bytes of 4-byte elements count as 2. Size 0 would divide by
  // zero.
  const int32_t present = stored_size == 0 ? 0 : static_cast<int32_t>(stored.size()) / stored_size;

  ut_convert_array(output, element_size, stored.data(), stored_size, present, lowWordFirst);
  std::fill_n(static_cast<char*>(output) + int64_t{present} * element_size, int64_t{count - present} * element_size, 0);
}

void* UTByteBuffer::peekCountedArray(int32_t* offset, int32_t* count, int32_t element_size) const {
  *count = static_cast<int32_t>(peekU32(offset));
  // Bounds the allocation by what the data could hold at one byte per element. Counts from 2^31 up
  // have become negative by now.
  if (*count < 0 || *count > end_ - *offset) {
    *count = 0;
    *offset = end_;
    return nullptr;
  }
  void* elements = gen_calloc_hook(*count, std::max(element_size, 0));
  peekArray(offset, elements, *count, element_size);
  return elements;
}
