#pragma once

#include <cstdint>
#include <string_view>

#include "shared/libcxxutil/strings/ut_string.h"
#include "shared/owners/gen_ptr.h"

// A growable, always terminated text with one owner. The text starts at a cursor, which drops characters from the front
// as it advances; positions count from there. A null argument reads as "", and counted bytes end at a NUL among them.
class UTStringBuilder {
 public:
  // As a count: up to the end.
  static constexpr int32_t kToEnd = UTString::kToEnd;

  UTStringBuilder() : UTStringBuilder(kDefaultCapacity) {}
  explicit UTStringBuilder(int32_t capacity);
  explicit UTStringBuilder(const char* text);
  UTStringBuilder(const char* bytes, int32_t count);
  explicit UTStringBuilder(const UTString& text) : UTStringBuilder(text.c_str()) {}
  UTStringBuilder(const UTStringBuilder& other) { assign(other); }

  UTStringBuilder& operator=(const UTStringBuilder& other);
  void assign(const UTStringBuilder& other) { replaceStorage(other.view()); }
  void assign(const char* text);

  // Hands the text over as a library string. The builder is left without storage: it may only be assigned to or
  // destroyed, which `delete_self` does at once for one that came from `new`.
  [[nodiscard]] char* release(bool delete_self = false);

  // The text, good until the builder grows.
  const char* c_str() const { return storage_.get() + cursor_; }
  char* data() { return storage_.get() + cursor_; }
  std::string_view view() const { return {c_str(), static_cast<size_t>(length())}; }

  // NULs from appendNul count.
  int32_t length() const { return end_ - cursor_; }
  bool empty() const { return end_ == cursor_; }
  int32_t capacity() const { return capacity_; }

  // The character NUL is ignored. appendNul stores one, to keep several texts one after another. What is appended
  // must not lie in the builder itself.
  void append(char character);
  void appendNul();
  void append(const char* bytes, int32_t count);
  void append(const char* text);
  void append(const UTString& text) { append(text.c_str()); }

  // The quoted form of UTString, except that an empty text gives the two quotes. Null is ignored.
  void appendQuoted(const char* text, int32_t count = kToEnd);
  void appendMaybeQuoted(const char* text, int32_t count = kToEnd);
  static bool needsQuoting(const char* text, int32_t count = kToEnd) { return UTString::needsQuoting(text, count); }

  // The first and the last character; NUL when there is none.
  char peek() const { return *c_str(); }
  char last() const { return empty() ? '\0' : storage_[end_ - 1]; }

  // Drop characters at the front or one at the back, as far as there are any.
  void advance(int32_t count = 1);
  void chop();

  // Drop blanks and tabs.
  void trimLeft();
  void trimRight();

  // A position outside the text means an empty range, and a count is cut to what is there.
  void erase(int32_t position, int32_t count = kToEnd);
  UTStringBuilder substr(int32_t position, int32_t count = kToEnd) const;
  // Writes no NUL and returns the number of characters.
  int32_t copy(char* destination, int32_t count, int32_t position = 0) const;

  // The position of the first occurrence at or after `from`, or -1.
  int32_t find(char character, int32_t from = 0) const;
  int32_t find(const char* text, int32_t from = 0) const;

  void clear();

  // Makes the block longer than `count` bytes.
  void reserve(int32_t count);

  // Enlarges the block to twice its size plus `amount`.
  void grow(int32_t amount);

 private:
  static constexpr int32_t kDefaultCapacity = 8;

  void replaceStorage(std::string_view text);
  char* extend(int32_t count);
  void truncate(int32_t length);
  std::string_view range(int32_t position, int32_t count) const;

  GenString storage_;  // Zero from end_ on, which lies before the capacity.
  int32_t capacity_ = 0;
  int32_t cursor_ = 0;
  int32_t end_ = 0;
};
