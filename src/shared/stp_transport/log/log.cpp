#include <algorithm>
#include <array>

#include "shared/format/format.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/ut_timestamp.h"
#include "shared/orxlog/orxlog.h"
#include "shared/owners/va_list.h"
#include "shared/stp_transport/message/hex_number.h"
#include "shared/stp_transport/stp_log.h"
#include "shared/stp_transport/stp_specclass.h"

namespace {

constexpr uint32_t kInitialCapacity = 16384;
constexpr uint32_t kLargestKeptCapacity = 65536;
constexpr uint32_t kLargestCapacity = uint32_t{1} << 31;

constexpr std::string_view kComma = ", ";

const char* originator_name(const STPSpecClass* originator) {
  return originator ? originator->getInstanceName() : "NULL originator";
}

}  // namespace

STPLog::STPLog() : data(make_gen_block<char>(kInitialCapacity)), capacity(kInitialCapacity) {}

void STPLog::resize(uint32_t size) {
  data.reset(static_cast<char*>(gen_realloc_hook(data.release(), size)));
  capacity = size;
}

void STPLog::growFor(size_t count) {
  if (!growable || count <= room()) return;
  uint32_t size = capacity;
  while (size - 1 < length + count && size < kLargestCapacity) size *= 2;
  resize(size);
}

void STPLog::setLength(uint32_t characters) {
  length = characters;
  data[length] = '\0';
}

void STPLog::appendView(std::string_view text) {
  growFor(text.size());
  setLength(length + text.copy(&data[length], room()));
}

void STPLog::append(const char* text) { appendView(or_empty(text)); }

void STPLog::appendBytes(const void* bytes, uint32_t count) {
  if (bytes) appendView({static_cast<const char*>(bytes), count});
}

void STPLog::appendQuoted(const char* text) {
  appendView("\"");
  append(text);
  appendView("\"");
}

void STPLog::appendHex64(uint64_t value, bool comma) {
  std::array<char, kHexNumberRoom<uint64_t>> text{};
  appendView({text.data(), write_hex_number(text.data(), value)});
  if (comma) appendView(kComma);
}

template <typename Element>
void STPLog::appendHexElements(std::span<const Element> elements) {
  constexpr size_t kElementRoom = kHexNumberRoom<Element> + kComma.size();
  while (!elements.empty() && (room() > 0 || growable)) {
    // As many as are sure to fit go straight into the line; the one that may cross its end takes the careful way.
    const size_t count = std::min(elements.size(), room() / kElementRoom);
    char* out = &data[length];
    for (const Element element : elements.first(count)) {
      out = std::copy(kComma.begin(), kComma.end(), write_hex_number(out, element));
    }
    setLength(out - data.get());
    if (count == 0) appendHex32(elements.front(), true);
    elements = elements.subspan(std::max<size_t>(count, 1));
  }
}

void STPLog::appendHexArray(std::span<const uint8_t> elements) { appendHexElements(elements); }
void STPLog::appendHexArray(std::span<const uint16_t> elements) { appendHexElements(elements); }
void STPLog::appendHexArray(std::span<const uint32_t> elements) { appendHexElements(elements); }

void STPLog::vprintf(const char* format, va_list arguments) {
  const auto format_into_room = [&] { return gen_vsnprintf(&data[length], room() + 1, format, VaCopy(arguments)); };
  int needed = format_into_room();
  if (growable && needed > static_cast<int64_t>(room())) {
    growFor(needed);
    needed = format_into_room();
  }
  setLength(length + std::min<uint32_t>(std::max(needed, 0), room()));
}

void STPLog::printf(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  vprintf(format, arguments);
}

void STPLog::appendTimestamp() {
  std::array<char, kTimestampSize + 2> stamp{};
  ut_format_timestamp(stamp.data(), stamp.size(), ": ");
  append(stamp.data());
}

char* STPLog::newTimestamp() { return ut_new_timestamp(); }

void STPLog::logStart(STPSpecClass* originator, int /*direction*/) {
  if (length != 0) {
    for (const char* name : {originator_name(originator), "STPLogError"}) {
      ORXLog_StringImpl(name, "logStart called but still have log data");
    }
    setLength(0);
  }
  onStart(originator);
}

void STPLog::logEnd(STPSpecClass* originator, int /*direction*/) {
  const bool empty = length == 0;
  if (!empty && data[length - 1] == '\n') setLength(length - 1);
  ORXLog_StringImpl(originator_name(originator), data.get());

  if (!empty) {
    growFor(1);
    if (room() == 0) setLength(length - 1);
    appendView("\n");
  }
  write(data.get());

  if (growable && capacity > kLargestKeptCapacity) resize(kInitialCapacity);
  setLength(0);
}

void STPLog::logLine(STPSpecClass* originator, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  logStart(originator);
  vprintf(format, arguments);
  logEnd(originator);
}
