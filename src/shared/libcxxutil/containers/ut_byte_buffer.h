// The growable byte buffer that holds every packet, and whose layout is that of binary message bodies.
//
// Values are little-endian and aligned by their offset from the start of the storage:
//
//   8 bits, text       not aligned
//   16 bits            aligned to 2
//   32 bits, float     aligned to 4
//   64 bits, double    two 32-bit words, the high one first unless `lowWordFirst`
//   string             a 32-bit length that counts the NUL, then the bytes and the NUL; null is the length 0
//   array              with `lowWordFirst` one byte for the element size; then the elements, aligned like single values
//   counted array      a 32-bit count, then the array
//
// Padding is skipped, not written; storage that was never written is zero. Reading never fails and never passes the end
// of data, whatever the bytes claim: a short read gives 0, null or zeros and leaves the position at the end of data.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "shared/owners/gen_ptr.h"

static_assert(std::endian::native == std::endian::little, "values are stored as they lie in memory");

inline uint32_t ut_wire_to_host32(uint32_t word) { return word; }

// Converts `count` stored elements to `output_size` bytes each. Widening extends with zeros and narrowing keeps the
// first bytes. The result is zeros unless the smaller size is 1, 2 or 4, or both are 8.
void ut_convert_array(void* output, int32_t output_size, const void* stored, int32_t stored_size, int32_t count,
                      bool low_word_first);

class UTByteBuffer {
 public:
  constexpr UTByteBuffer() = default;

  // Empty, with room for `capacity` bytes. Negative sizes, counts and offsets count as 0 throughout.
  explicit UTByteBuffer(int32_t capacity);

  // A copy of the bytes, ready to be read.
  UTByteBuffer(const void* bytes, int32_t length);

  UTByteBuffer(const UTByteBuffer&) = delete;
  UTByteBuffer& operator=(const UTByteBuffer&) = delete;

  // The start of the storage, null while there is none. Pointers into it last until the buffer grows.
  char* data() { return storage_.get(); }
  const char* data() const { return storage_.get(); }

  int32_t length() const { return end_; }  // The offset of the end of data, where the next value is put.
  int32_t capacity() const { return capacity_; }
  int32_t readOffset() const { return read_; }
  int32_t bytesLeft() const { return std::max(end_ - read_, 0); }

  // The bytes from the read position to the end of data.
  std::string_view unread() const { return {data() + read_, static_cast<size_t>(bytesLeft())}; }

  // Enlarges the storage to twice its size plus `need` (at first: need + 14) and returns the end of data in it.
  char* grow(int64_t need);

  // Positioning. seekRead, seekWrite and skip return the offset that they replace.

  // An offset beyond the capacity means the end of data; one that is merely beyond the data is honoured.
  int32_t seekRead(int32_t offset);
  // Moves the end of data, growing when needed.
  int32_t seekWrite(int32_t offset);
  // Moves the read position forwards or back, within the data.
  int32_t skip(int32_t count);
  // Puts the end of data `count` bytes after the read position, at most at the end of the storage.
  void setReadable(int32_t count);
  // Puts the read position `count` bytes before the end of data.
  void seekFromEnd(int32_t count);
  // Drops the bytes before the read position.
  void compact();
  // Drops all data. The storage stays as it is.
  void clear() { read_ = end_ = 0; }

  // Appending. What is appended must not lie in the buffer itself.

  void putU8(uint8_t value) { put(value); }
  void putU16(uint16_t value) { put(value); }
  void putU32(uint32_t value) { put(value); }
  void putU64(uint64_t value);
  void putFloat(float value) { putU32(std::bit_cast<uint32_t>(value)); }
  void putDouble(double value) { putU64(std::bit_cast<uint64_t>(value)); }
  void putString(const char* text);
  void putArray(const void* elements, int32_t count, int32_t element_size);
  void putCountedArray(const void* elements, int32_t count, int32_t element_size);

  // The bytes as they are, without length or terminator, whatever `lowWordFirst` says.
  void putText(std::string_view text) {
    if (text.empty()) return;
    ensureRoom(static_cast<int64_t>(text.size()));
    std::memcpy(data() + end_, text.data(), text.size());
    end_ += static_cast<int32_t>(text.size());
  }

  // Writing at *offset, which moves past the value. The storage grows when needed; the end of data stays.

  void pokeU32(int32_t* offset, uint32_t value);
  void pokeU64(int32_t* offset, uint64_t value);
  void pokeArray(int32_t* offset, const void* elements, int32_t count, int32_t element_size);

  // Reading at the read position. Where only one or two bytes are left of a wider value, they are the result.

  uint8_t getU8() { return peekU8(&read_); }
  uint16_t getU16() { return peekU16(&read_); }
  uint32_t getU32() { return peekU32(&read_); }
  uint64_t getU64() { return peekU64(&read_); }
  float getFloat() { return peekFloat(&read_); }
  double getDouble() { return peekDouble(&read_); }

  // A new library string; null for a null string or one that runs past the data.
  [[nodiscard]] char* getStringCopy() { return peekStringCopy(&read_); }

  // The same inside the storage, and null too when the stored bytes hold no NUL.
  const char* getStringRef() { return peekStringRef(&read_); }

  // Fills `output` with `count` elements, converted to `element_size`. Those that are missing are zero.
  void getArray(void* output, int32_t count, int32_t element_size) { peekArray(&read_, output, count, element_size); }

  // A new array, for gen_free_hook, and its count. Null and 0 when it is empty or counts more than the bytes left.
  [[nodiscard]] void* getCountedArray(int32_t* count, int32_t element_size) {
    return peekCountedArray(&read_, count, element_size);
  }

  // A new library string with the bytes before the next LF or NUL, which is consumed too. Without one: the rest when
  // `accept_unterminated` is set and there is any, else null.
  [[nodiscard]] char* getLine(bool accept_unterminated);

  // The same readers at *offset, which moves in place of the read position.

  uint8_t peekU8(int32_t* offset) const;
  uint16_t peekU16(int32_t* offset) const;
  uint32_t peekU32(int32_t* offset) const;
  uint64_t peekU64(int32_t* offset) const;
  float peekFloat(int32_t* offset) const { return std::bit_cast<float>(peekU32(offset)); }
  double peekDouble(int32_t* offset) const { return std::bit_cast<double>(peekU64(offset)); }
  [[nodiscard]] char* peekStringCopy(int32_t* offset) const;
  const char* peekStringRef(int32_t* offset) const;
  void peekArray(int32_t* offset, void* output, int32_t count, int32_t element_size) const;
  [[nodiscard]] void* peekCountedArray(int32_t* offset, int32_t* count, int32_t element_size) const;

  // Line ends. Each returns the new length.

  // Turns CR LF into LF from `offset` on. Pass the length at which the last call ended, and a pair that was split
  // between the two calls is converted too.
  int32_t crlfToLf(int32_t offset);
  // Puts a CR before every LF from `offset` on.
  int32_t lfToCrlf(int32_t offset);
  // Appends the bytes and converts them with crlfToLf.
  int32_t appendText(const void* bytes, int32_t count);

  // Whether the last conversion ended on a CR.
  bool crPending() const { return cr_pending_; }

  // Selects the layout of 64-bit values and arrays.
  bool lowWordFirst = false;

 private:
  static constexpr int64_t aligned(int64_t offset, int64_t alignment) { return (offset + alignment - 1) & -alignment; }
  static constexpr int32_t elementAlignment(int32_t size) { return size == 4 || size == 8 ? 4 : size == 2 ? 2 : 1; }

  void ensureRoom(int64_t room) {
    if (end_ + room > capacity_) [[unlikely]]
      grow(room);
  }

  template <typename Value>
  void put(Value value) {
    ensureRoom(2 * sizeof(Value) - 1);
    const int64_t offset = aligned(end_, sizeof(Value));
    end_ = static_cast<int32_t>(offset + sizeof(Value));
    std::memcpy(data() + offset, &value, sizeof(Value));
  }

  // Consumes `size` aligned bytes at *offset, or as many as there are.
  std::string_view take(int32_t* offset, int64_t size, int32_t alignment) const;
  template <typename Value>
  Value takeValue(int32_t* offset) const;
  // Empty for a null string and for one that is cut short.
  std::string_view takeString(int32_t* offset) const;

  GenBlock<char> storage_;
  int32_t read_ = 0;  // Both offsets lie within the capacity, in either order.
  int32_t end_ = 0;
  int32_t capacity_ = 0;
  bool cr_pending_ = false;
};
