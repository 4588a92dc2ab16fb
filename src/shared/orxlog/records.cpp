// The layout of records in the host's ring buffer.
#include <cstring>

#include "shared/orxlog/client.h"
#include "shared/orxlog/orxlog.h"

namespace {

constexpr size_t kLongestName = 255;
constexpr size_t kLongestText = 16383;

// One record being written. It tests false when the record is to be dropped.
class Record {
 public:
  explicit Record(uint32_t type) : type_(type) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() {
    if (!buffer_) return;
    putWord(type_);
    buffer_->cur = next_;
    buffer_->busy = 0;
  }

  explicit operator bool() const { return buffer_ != nullptr; }

  void putWord(uint32_t word) { *next_++ = word; }

  void putValue(const void* value, size_t size) {
    std::memcpy(next_, value, size);
    next_ += size / sizeof(uint32_t);
  }

  // Packs the text and its terminator into whole words and returns their size in bytes; 0 for null.
  uint32_t putText(const char* text, size_t longest) {
    if (!text) return 0;
    const size_t length = strnlen(text, longest);
    const size_t words = length / sizeof(uint32_t) + 1;
    next_[words - 1] = 0;
    std::memcpy(next_, text, length);
    next_ += words;
    return static_cast<uint32_t>(words * sizeof(uint32_t));
  }

 private:
  uint32_t type_ = 0;
  ORXLogThreadBuffer* buffer_ = ORXLog_BeginRecord();
  uint32_t* next_ = buffer_ ? buffer_->cur + 1 : nullptr;
};

// The size of a named number's value; 0 for the other types.
size_t number_size(uint32_t type) {
  if (type >= kORXLogInt32 && type <= kORXLogFloatAlt) return 4;
  if (type >= kORXLogInt64 && type <= kORXLogDoubleAlt) return 8;
  return 0;
}

void write_trace_record(uint32_t type, uint64_t value) {
  if (Record record{type}) record.putValue(&value, sizeof(value));
}

void trace_call_site(uint32_t type, const void* address) {
  if (uint8_t* enable_byte = orxlog_host().enable_byte) *enable_byte = 1;
  write_trace_record(type, reinterpret_cast<uintptr_t>(address));
}

}  // namespace

void ORXLog_DefaultWriteRecord(const char* name, const void* value, uint32_t type, uint32_t depth) {
  Record record(type);
  if (!record) return;
  if (type == kORXLogMarkerSet || type == kORXLogMarkerClear) return record.putValue(value, sizeof(int32_t));

  const uint32_t name_size = record.putText(name, kLongestName);
  if (const size_t size = number_size(type)) {
    record.putValue(value, size);
    return record.putWord(name_size);
  }
  const uint32_t text_size = record.putText(static_cast<const char*>(value), kLongestText);
  record.putWord(name_size | text_size << 16);
  if (type == kORXLogScopeBegin || type == kORXLogScopeEnd) record.putWord(depth);
}

void ORXLog_WriteRecord(const char* name, const void* value, uint32_t type, uint32_t depth) {
  if (!ORXLog_HasHost()) return;
  PreservedErrors preserved;
  const ORXLogRecordWriter host_writer = orxlog_host().write_record;
  (host_writer ? host_writer : ORXLog_DefaultWriteRecord)(name, value, type, depth);
}

[[gnu::noinline]] void ORXLog_FunctionEnter() { trace_call_site(kORXLogFunctionEnter, __builtin_return_address(0)); }

[[gnu::noinline]] void ORXLog_FunctionExit() { trace_call_site(kORXLogFunctionExit, __builtin_return_address(0)); }

void ORXLog_FunctionExitValue(uint32_t value) { write_trace_record(kORXLogFunctionExit, value); }
