#include "shared/libcxxutil/strings/ut_string_builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"

namespace {

// At most `count` bytes of a text, none for a negative count.
std::string_view counted(const char* text, int32_t count) {
  text = or_empty(text);
  return {text, strnlen(text, std::max(count, 0))};
}

// The same, but kToEnd means the whole text.
std::string_view limited(const char* text, int32_t count) {
  return count == UTStringBuilder::kToEnd ? or_empty(text) : counted(text, count);
}

int32_t length_of(std::string_view text) { return static_cast<int32_t>(text.size()); }

}  // namespace

UTStringBuilder::UTStringBuilder(int32_t capacity) : capacity_(std::max(capacity, 1)) {
  storage_ = make_gen_block<char>(capacity_);
}

UTStringBuilder::UTStringBuilder(const char* text) { assign(text); }

UTStringBuilder::UTStringBuilder(const char* bytes, int32_t count) { replaceStorage(counted(bytes, count)); }

UTStringBuilder& UTStringBuilder::operator=(const UTStringBuilder& other) {
  if (&other != this) assign(other);
  return *this;
}

void UTStringBuilder::assign(const char* text) { replaceStorage(or_empty(text)); }

// The text may lie in the old storage.
void UTStringBuilder::replaceStorage(std::string_view text) {
  storage_.reset(new_library_string(text));
  cursor_ = 0;
  end_ = length_of(text);
  capacity_ = end_ + 1;
}

char* UTStringBuilder::release(bool delete_self) {
  if (cursor_ > 0) std::memmove(storage_.get(), c_str(), length() + 1);
  char* text = storage_.release();
  capacity_ = cursor_ = end_ = 0;
  if (delete_self) delete this;
  return text;
}

void UTStringBuilder::grow(int32_t amount) {
  const int64_t capacity = 2 * int64_t{capacity_} + std::max(amount, 0);
  if (capacity > std::numeric_limits<int32_t>::max()) {
    gen_out_of_memory(capacity);
    std::abort();  // Should the exit hook return, the caller would write past the storage.
  }
  storage_.reset(static_cast<char*>(gen_realloc_hook(storage_.release(), capacity)));
  capacity_ = static_cast<int32_t>(capacity);
  std::fill(storage_.get() + end_, storage_.get() + capacity_, '\0');
}

void UTStringBuilder::reserve(int32_t count) {
  if (count >= capacity_) grow(count - capacity_ + 1);
}

char* UTStringBuilder::extend(int32_t count) {
  if (count >= capacity_ - end_) grow(count);
  end_ += count;
  return storage_.get() + end_ - count;
}

void UTStringBuilder::truncate(int32_t length) {
  std::fill(data() + length, storage_.get() + end_, '\0');
  end_ = cursor_ + length;
}

void UTStringBuilder::clear() {
  cursor_ = 0;
  truncate(0);
}

void UTStringBuilder::append(char character) {
  if (character != '\0') *extend(1) = character;
}

void UTStringBuilder::appendNul() { extend(1); }

void UTStringBuilder::append(const char* bytes, int32_t count) {
  const std::string_view text = counted(bytes, count);
  std::ranges::copy(text, extend(length_of(text)));
}

void UTStringBuilder::append(const char* text) { append(text, length_of(or_empty(text))); }

void UTStringBuilder::appendQuoted(const char* text, int32_t count) {
  if (!text) return;
  count = length_of(limited(text, count));
  UTString::writeQuoted(extend(UTString::quotedLength(text, count)), text, count);
}

void UTStringBuilder::appendMaybeQuoted(const char* text, int32_t count) {
  count = length_of(limited(text, count));
  if (needsQuoting(text, count)) {
    appendQuoted(text, count);
  } else {
    append(text, count);
  }
}

void UTStringBuilder::advance(int32_t count) { cursor_ += std::clamp(count, 0, length()); }

void UTStringBuilder::chop() {
  if (!empty()) truncate(length() - 1);
}

void UTStringBuilder::trimLeft() {
  while (gen_isblank(peek())) advance();
}

void UTStringBuilder::trimRight() {
  while (gen_isblank(last())) chop();
}

std::string_view UTStringBuilder::range(int32_t position, int32_t count) const {
  if (position < 0 || position >= length() || count < kToEnd) return {};
  return view().substr(position, count == kToEnd ? std::string_view::npos : count);
}

void UTStringBuilder::erase(int32_t position, int32_t count) {
  const int32_t erased = length_of(range(position, count));
  if (erased == 0) return;
  std::memmove(data() + position, data() + position + erased, length() - position - erased);
  truncate(length() - erased);
}

UTStringBuilder UTStringBuilder::substr(int32_t position, int32_t count) const {
  UTStringBuilder result;
  if (const std::string_view text = range(position, count); !text.empty()) result.replaceStorage(text);
  return result;
}

int32_t UTStringBuilder::copy(char* destination, int32_t count, int32_t position) const {
  const std::string_view text = range(position, count);
  std::ranges::copy(text, destination);
  return length_of(text);
}

int32_t UTStringBuilder::find(char character, int32_t from) const {
  return static_cast<int32_t>(view().find(character, from));
}

int32_t UTStringBuilder::find(const char* text, int32_t from) const {
  return static_cast<int32_t>(view().find(or_empty(text), from));
}
