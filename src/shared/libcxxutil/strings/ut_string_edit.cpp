// Editing, searching and comparing.
#include <algorithm>
#include <cstring>

#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/ut_string.h"

namespace {

// How much of `available` a count covers.
int32_t covered(int32_t count, int32_t available) { return count < 0 ? available : std::min(count, available); }

}  // namespace

void UTString::setChar(int32_t position, char character) {
  exchangeChar(position, character);
  if (character == '\0') erase(position);
}

char UTString::exchangeChar(int32_t position, char character) {
  makeBuilder();
  return position >= 0 && position < length() ? std::exchange(text_[position], character) : '\0';
}

void UTString::erase(int32_t position, int32_t count) { replace(position, count, ""); }

void UTString::replace(int32_t position, int32_t count, const char* text) {
  const UTString replacement(text);
  makeBuilder();
  const int32_t old_length = length();
  if (position < 0 || position > old_length) return;

  const int32_t removed = covered(count, old_length - position);
  const int32_t added = replacement.length();
  extend(added - removed);
  std::memmove(text_ + position + added, text_ + position + removed, old_length - position - removed);
  std::copy_n(replacement.text_, added, text_ + position);
  truncate(old_length - removed + added);
}

UTString UTString::substr(int32_t position, int32_t count) const {
  const int32_t total = length();
  if (position < 0 || position >= total || count == 0) return {};
  if (position == 0 && count >= total) return *this;
  return {text_ + position, covered(count, total - position)};
}

int32_t UTString::copy(char* buffer, int32_t count, int32_t position) const {
  const int32_t total = length();
  if (position < 0 || position > total) return 0;
  const int32_t copied = covered(count, total - position + 1);
  std::copy_n(text_ + position, copied, buffer);
  return copied;
}

int32_t UTString::find(char character, int32_t from) const {
  const char* found = std::strchr(text_ + from, character);
  return found ? static_cast<int32_t>(found - text_) : -1;
}

int32_t UTString::find(const char* text, int32_t from) const {
  const char* found = std::strstr(text_ + from, or_empty(text));
  return found ? static_cast<int32_t>(found - text_) : -1;
}

int32_t UTString::rfind(const char* text, int32_t end) const {
  const int32_t total = length();
  if (end == kToEnd) end = total;
  if (end < 0 || end > total) return -1;
  return static_cast<int32_t>(std::string_view(text_, end).rfind(or_empty(text)));
}

int UTString::compareText(const char* a, const char* b) {
  if (*a != *b || *a == '\0') return static_cast<int8_t>(*a) - static_cast<int8_t>(*b);
  return std::strcmp(a + 1, b + 1);
}

uint32_t UTString::hash(const char* text, uint32_t modulus) {
  constexpr size_t kUnfoldedCharacters = 6;
  constexpr uint32_t kTopNibble = 0xF0000000;

  const std::string_view characters = or_empty(text);
  uint32_t sum = 0;
  for (size_t i = 0; i < characters.size(); ++i) {
    sum = sum * 16 + static_cast<uint8_t>(characters[i]);
    if (i < kUnfoldedCharacters) continue;
    const uint32_t top = sum & kTopNibble;
    sum ^= top ^ (top >> 24);
  }
  return sum % modulus;
}
