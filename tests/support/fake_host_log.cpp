#include "tests/support/fake_host_log.h"

#include <cstdlib>
#include <cstring>

namespace {

template <typename Number>
std::string number_text(const void* value) {
  Number number{};
  std::memcpy(&number, value, sizeof(number));
  return std::to_string(number);
}

std::string value_text(const void* value, uint32_t type) {
  switch (type & ~1U) {  // Both flavours of a type read alike.
    case kORXLogMarkerSet:
    case kORXLogInt32: return number_text<int32_t>(value);
    case kORXLogUInt32: return number_text<uint32_t>(value);
    case kORXLogFloat: return number_text<float>(value);
    case kORXLogInt64: return number_text<int64_t>(value);
    case kORXLogUInt64: return number_text<uint64_t>(value);
    case kORXLogDouble: return number_text<double>(value);
    default: return value ? static_cast<const char*>(value) : "";
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const HostLogRecord& record) {
  return out << '{' << record.type << ", \"" << record.name << "\", \"" << record.text << "\", " << record.depth << '}';
}

FakeHostLog::FakeHostLog(Register register_with) : register_with_(register_with) {
  current_ = this;
  const ORXLogRegistration table{.version = 4, .free = std::free, .alloc = std::calloc, .write_record = write};
  register_with_(&table);
}

FakeHostLog::~FakeHostLog() {
  const ORXLogRegistration nothing{.version = 4};
  register_with_(&nothing);
  current_ = nullptr;
}

std::vector<std::string> FakeHostLog::texts(std::string_view name) const {
  std::vector<std::string> result;
  for (const HostLogRecord& record : records_) {
    if (record.name == name) result.push_back(record.text);
  }
  return result;
}

std::vector<std::string> FakeHostLog::scopes() const {
  std::vector<std::string> result;
  for (const HostLogRecord& record : records_) {
    if (record.type == kORXLogScopeBegin) result.push_back(record.text);
  }
  return result;
}

void FakeHostLog::write(const char* name, const void* value, uint32_t type, uint32_t depth) {
  current_->records_.push_back({type, name ? name : "", value_text(value, type), depth});
}
