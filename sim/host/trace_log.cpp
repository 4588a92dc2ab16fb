#include "sim/host/trace_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <utility>

namespace sim {
namespace {

constexpr uint8_t kTableVersion = 4;
constexpr size_t kWordBytes = sizeof(uint32_t);

// The longest record, which the ring must have room for beyond its limit.
constexpr size_t kLongestRecordBytes = 16664;

// A text-carrying record's sizes word holds the name's size plus this times the text's.
constexpr uint32_t kTextSizeUnit = 65536;

// What lies between a record's time word and its type word. Read backwards, from the type: the depth, the sizes, the
// text, the value and the name.
struct Shape {
  bool timed = true;  // A high-word record has no time word.
  bool named = false;
  bool text = false;
  bool depth = false;
  uint32_t value_words = 0;
};

constexpr Shape kHighWord{.timed = false, .value_words = 1};
constexpr Shape kFunction{.value_words = 2};
constexpr Shape kMarker{.value_words = 1};
constexpr Shape kNumber32{.named = true, .value_words = 1};
constexpr Shape kNumber64{.named = true, .value_words = 2};
constexpr Shape kText{.named = true, .text = true};
constexpr Shape kScope{.named = true, .text = true, .depth = true};

std::optional<Shape> shape_of(uint32_t type) {
  if (type == kORXLogHighWord) return kHighWord;
  if (type == kORXLogFunctionEnter || type == kORXLogFunctionExit) return kFunction;
  if (type == kORXLogMarkerSet || type == kORXLogMarkerClear) return kMarker;
  if (type == kORXLogText || type == kORXLogTextAlt) return kText;
  if (type == kORXLogScopeBegin || type == kORXLogScopeEnd) return kScope;
  if (type >= kORXLogInt32 && type <= kORXLogFloatAlt) return kNumber32;
  if (type >= kORXLogInt64 && type <= kORXLogDoubleAlt) return kNumber64;
  return std::nullopt;
}

// Takes the words of a stretch of the ring from its end towards its first word, one field at a time. A field that would
// begin before the first word reads as empty and sets overran().
class Backwards {
 public:
  Backwards(const uint32_t* first, const uint32_t* end) : first_(first), next_(end) {}

  bool done() const { return next_ == first_; }
  bool overran() const { return overran_; }
  const std::string& error() const { return error_; }

  uint32_t word() {
    if (overran_ || next_ == first_) {
      overran_ = true;
      return 0;
    }
    return *--next_;
  }

  // `count` words, which lie low word first.
  uint64_t value(uint32_t count) {
    uint64_t value = 0;
    for (uint32_t taken = 0; taken < count; ++taken) value = value << 32 | word();
    return value;
  }

  // A name or text that takes `size` bytes: none for 0.
  std::optional<std::string> packed(uint32_t size) {
    if (size == 0) return std::nullopt;
    const size_t words = size / kWordBytes;
    if (size % kWordBytes != 0) return fail("a name or text takes " + std::to_string(size) + " bytes, not whole words");
    if (overran_ || words > static_cast<size_t>(next_ - first_)) {
      overran_ = true;
      return std::nullopt;
    }
    next_ -= words;
    const auto* characters = reinterpret_cast<const char*>(next_);
    std::string text(characters, strnlen(characters, size));
    if (text.size() / kWordBytes + 1 != words) return fail("the NUL of \"" + text + "\" is not in its last word");
    return text;
  }

 private:
  std::nullopt_t fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
    return std::nullopt;
  }

  const uint32_t* first_ = nullptr;
  const uint32_t* next_ = nullptr;
  bool overran_ = false;
  std::string error_;
};

// The record that ends where `words` stands, with the lower half of its time stamp; for a high-word record the upper
// half is its value.
TraceRecord decode(Backwards& words, const Shape& shape) {
  TraceRecord record;
  if (shape.depth) record.depth = words.word();
  const uint32_t sizes = shape.named ? words.word() : 0;
  if (shape.text) record.text = words.packed(sizes / kTextSizeUnit);
  record.value = words.value(shape.value_words);
  if (shape.named) record.name = words.packed(sizes % kTextSizeUnit).value_or("");
  if (shape.timed) record.time = words.word();
  return record;
}

// Reads stretches of the ring from the newest record back, and keeps the upper half of the time stamps meanwhile.
class RingReader {
 public:
  explicit RingReader(uint32_t high_word) : high_word_(high_word) {}

  // Reads the records that end at `end` back to `first`. With `overwritten_before_first`, a record that begins before
  // `first` ends the stretch, since the ring has written over its beginning; otherwise it is an error.
  void readBack(const uint32_t* first, const uint32_t* end, bool overwritten_before_first) {
    Backwards words(first, end);
    while (error_.empty() && !words.done()) {
      const uint32_t type = words.word();
      const std::optional<Shape> shape = shape_of(type);
      if (!shape) return fail("a record has the unknown type " + std::to_string(type));

      TraceRecord record = decode(words, *shape);
      if (!words.error().empty()) return fail(words.error());
      if (words.overran()) {
        if (!overwritten_before_first) fail("a record begins before the ring's start");
        return;
      }

      record.type = type;
      if (type == kORXLogHighWord) {
        high_word_ = static_cast<uint32_t>(record.value);
        continue;
      }
      record.time |= uint64_t{high_word_} << 32;
      newest_first_.push_back(std::move(record));
    }
  }

  TraceLog::Reading take() {
    std::ranges::reverse(newest_first_);
    return {std::move(newest_first_), std::move(error_)};
  }

 private:
  void fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
  }

  uint32_t high_word_ = 0;
  std::vector<TraceRecord> newest_first_;
  std::string error_;
};

// Whether `word` lies in the ring or just past its end. The library sets the pointers, which may be anywhere.
bool within(std::span<const uint32_t> ring, const uint32_t* word) {
  return !std::less<>()(word, ring.data()) && !std::less<>()(ring.data() + ring.size(), word);
}

void release(void* block) { std::free(block); }

void* allocate(size_t count, size_t size) { return std::calloc(count, size); }

}  // namespace

std::ostream& operator<<(std::ostream& out, const TraceRecord& record) {
  out << "{type " << record.type << ", time " << record.time << ", \"" << record.name << "\", ";
  if (record.text) {
    out << '"' << *record.text << '"';
  } else {
    out << "no text";
  }
  return out << ", depth " << record.depth << ", value " << record.value << '}';
}

TraceLog::TraceLog(HandOver hand_over, size_t ring_words)
    : hand_over_(hand_over), ring_(ring_words + kLongestRecordBytes / kWordBytes) {
  buffer_ = {.cur = ring_.data(), .start = ring_.data(), .limit = ring_.data() + ring_words};
  handed_over_ = this;
  // Without a record writer, the library writes into the ring. Without a thread-local slot, it asks for the buffer
  // at every record, which lets the log withdraw it.
  const ORXLogRegistration table{.version = kTableVersion,
                                 .get_thread_buffer = handedOverBuffer,
                                 .enable_byte = &enable_byte_,
                                 .free = release,
                                 .alloc = allocate};
  hand_over_(&table);
}

TraceLog::~TraceLog() {
  if (handed_over_ != this) return;
  handed_over_ = nullptr;
  const ORXLogRegistration nothing{.version = kTableVersion};
  hand_over_(&nothing);
}

TraceLog::Reading TraceLog::read() const {
  if (!within(ring_, buffer_.cur)) return {.error = "the ring's next free word lies outside it"};
  const bool wrapped = buffer_.previous_end != nullptr;
  if (wrapped && !within(ring_, buffer_.previous_end)) return {.error = "the ring's previous end lies outside it"};

  RingReader reader(buffer_.high_word);
  // The host set `start` and the library leaves it, so the ring's own first word bounds the reading.
  reader.readBack(ring_.data(), buffer_.cur, false);
  if (wrapped && std::less<>()(buffer_.cur, buffer_.previous_end)) {
    reader.readBack(buffer_.cur, buffer_.previous_end, true);
  }
  return reader.take();
}

ORXLogThreadBuffer* TraceLog::handedOverBuffer() { return handed_over_ ? &handed_over_->buffer_ : nullptr; }

}  // namespace sim
