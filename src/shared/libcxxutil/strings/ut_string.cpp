// How texts are stored, shared and grown.
//
// The 64-bit word before a text holds 32 for each reference, plus the size of the block's header, which tells its form:
//
//   plain     [word] text NUL                                 never changed
//   builder   [data end] [capacity end] [word] text NUL ...   changed in place while it has one reference
#include "shared/libcxxutil/strings/ut_string.h"

#include <algorithm>
#include <cstring>

#include "shared/indgen/memory.h"
#include "shared/indgen/strings.h"

namespace {

constexpr uint64_t kOneReference = 32;
constexpr size_t kBuilderSpare = 7;

struct PlainHeader {
  uint64_t word = kOneReference + sizeof(PlainHeader);
};

struct BuilderHeader {
  char* data_end = nullptr;  // At the NUL.
  char* capacity_end = nullptr;
  uint64_t word = kOneReference + sizeof(BuilderHeader);
};

// Its first reference is never released.
struct PermanentText {
  PlainHeader header;
  char text = '\0';
};

constinit PermanentText null_text;
constinit PermanentText empty_text;

template <typename Header>
Header& header_of(char* text) {
  return *reinterpret_cast<Header*>(text - sizeof(Header));
}

uint64_t& word_of(char* text) { return header_of<uint64_t>(text); }
size_t header_size(char* text) { return word_of(text) % kOneReference; }
bool is_sole_builder(char* text) { return word_of(text) == BuilderHeader().word; }
bool has_room(const BuilderHeader& header, int32_t count) { return count < header.capacity_end - header.data_end; }

char* share(char* text) {
  word_of(text) += kOneReference;
  return text;
}

// A zero-filled block with one reference. Returns its text.
template <typename Header>
char* new_block(size_t text_size) {
  char* text = static_cast<char*>(gen_calloc_hook(1, sizeof(Header) + text_size)) + sizeof(Header);
  header_of<Header>(text) = {};
  return text;
}

// A builder with a copy of `start`, and room for twice the length that it is about to have.
char* new_builder(std::string_view start, size_t coming_length) {
  const size_t capacity = 2 * (coming_length + 1) + kBuilderSpare;
  char* text = new_block<BuilderHeader>(capacity);
  auto& header = header_of<BuilderHeader>(text);
  header.data_end = std::ranges::copy(start, text).out;
  header.capacity_end = text + capacity;
  return text;
}

char* new_text(const char* bytes, size_t count) {
  if (!bytes) return share(&null_text.text);
  if (count == 0 || *bytes == '\0') return share(&empty_text.text);
  return static_cast<char*>(std::memcpy(new_block<PlainHeader>(count + 1), bytes, count));
}

UTString concatenation(const char* a, const char* b) {
  UTString result;
  result.assignConcat(a, b);
  return result;
}

}  // namespace

UTString::UTString() : text_(share(&null_text.text)) {}

UTString::UTString(const char* text) : text_(new_text(text, std::strlen(or_empty(text)))) {}

UTString::UTString(const char* bytes, int32_t count) : text_(new_text(bytes, std::max(count, 0))) {}

UTString::UTString(const UTString& other) : text_(share(other.text_)) {}

UTString::~UTString() {
  if ((word_of(text_) -= kOneReference) < kOneReference) gen_free_hook(text_ - header_size(text_));
}

UTString& UTString::operator=(const UTString& other) {
  UTString(other).swap(*this);
  return *this;
}

UTString& UTString::operator=(UTString&& other) noexcept {
  UTString(std::move(other)).swap(*this);
  return *this;
}

UTString& UTString::operator=(const char* text) {
  if (text != text_) UTString(text).swap(*this);
  return *this;
}

void UTString::assignConcat(const char* first, const char* second, const char* third) {
  const std::string_view parts[] = {or_empty(first), or_empty(second), or_empty(third)};
  const size_t total = parts[0].size() + parts[1].size() + parts[2].size();

  UTString result(first || second || third ? "" : nullptr);
  if (total > 0) {
    char* output = result.getBuffer(static_cast<int32_t>(total));
    for (std::string_view part : parts) output = std::ranges::copy(part, output).out;
  }
  swap(result);
}

char* UTString::getBuffer(int32_t count) {
  *this = UTString(Adopt{new_block<PlainHeader>(static_cast<size_t>(std::max(count, 0)) + 1)});
  return text_;
}

int32_t UTString::length() const {
  if (header_size(text_) == sizeof(PlainHeader)) return static_cast<int32_t>(std::strlen(text_));
  return static_cast<int32_t>(header_of<BuilderHeader>(text_).data_end - text_);
}

bool UTString::isNull() const { return text_ == &null_text.text; }

char* UTString::reserveAppend(int32_t count, UTString& previous) {
  const bool sole = is_sole_builder(text_);
  if (!sole || !has_room(header_of<BuilderHeader>(text_), count)) {
    const std::string_view kept = sole ? view() : std::string_view(text_);
    previous = UTString(Adopt{std::exchange(text_, new_builder(kept, kept.size() + count))});
  }
  char*& data_end = header_of<BuilderHeader>(text_).data_end;
  data_end[count] = '\0';
  return std::exchange(data_end, data_end + count);
}

char* UTString::extend(int32_t count) {
  UTString previous;
  return reserveAppend(std::max(count, 0), previous);
}

void UTString::truncate(int32_t length) {
  text_[length] = '\0';
  header_of<BuilderHeader>(text_).data_end = text_ + length;
}

void UTString::append(const char* bytes, int32_t count) {
  if (!bytes || count <= 0) return;
  UTString previous;
  std::memmove(reserveAppend(count, previous), bytes, count);
}

void UTString::append(const char* text) { append(text, static_cast<int32_t>(std::strlen(or_empty(text)))); }

void UTString::append(char character) {
  if (character != '\0') append(&character, 1);
}

UTString operator+(const UTString& a, const UTString& b) { return concatenation(a, b); }

UTString operator+(const char* a, const UTString& b) { return concatenation(a, b); }

UTString operator+(const UTString& a, const char* b) { return concatenation(a, b); }
