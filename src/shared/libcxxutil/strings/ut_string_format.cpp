// Formatting, quoting and word wrapping.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "shared/format/format.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/ut_string.h"
#include "shared/owners/va_list.h"

namespace {

// The first byte of the output replaces the string's old terminator. It is stored last, so that an argument which
// points into the string keeps the length that was counted.
struct FormatCursor {
  std::span<char> output;
  size_t next = 0;
  char first = '\0';
};

bool needs_backslash(char byte) { return byte == '\\' || byte == '"'; }

int32_t length_of(const char* text) { return static_cast<int32_t>(std::strlen(or_empty(text))); }

// Where the first line of `text` ends: at a newline, else at the last blank within `room`, else at the first one
// beyond. The last character is never a break.
std::optional<size_t> find_break(std::string_view text, int64_t room) {
  std::optional<size_t> blank;
  for (size_t i = 0; i + 1 < text.size() && !(blank && static_cast<int64_t>(i) >= room); ++i) {
    if (text[i] == '\n') return i;
    if (gen_isblankclass(text[i]) == kBreakBlank) blank = i;
  }
  return std::ssize(text) <= room ? std::nullopt : blank;
}

}  // namespace

void UTString::format(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  vformat(format, arguments);
}

void UTString::vformat(const char* format, va_list arguments) {
  UTString result;
  result.vappendFormat(format, arguments);
  swap(result);
}

void UTString::appendFormat(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  vappendFormat(format, arguments);
}

void UTString::vappendFormat(const char* format, va_list arguments) {
  const int32_t count = gen_vformat(nullptr, nullptr, format, VaCopy(arguments));
  if (count < 0) return;

  UTString previous;
  FormatCursor cursor{.output = {reserveAppend(count, previous), static_cast<size_t>(count)}};
  gen_vformat(&cursor, formatPutc, format, VaCopy(arguments));
  if (count > 0) cursor.output.front() = cursor.first;
}

int UTString::formatPutc(int byte, void* cursor) {
  auto& [output, next, first] = *static_cast<FormatCursor*>(cursor);
  if (next == output.size()) return byte;
  (next == 0 ? first : output[next]) = static_cast<char>(byte);
  ++next;
  return byte;
}

bool UTString::needsQuoting(const char* text, int32_t count) {
  text = or_empty(text);
  const std::string_view examined(text, count < 0 ? std::strlen(text) : strnlen(text, count));
  return examined.find_first_of(" \"'") != std::string_view::npos;
}

int32_t UTString::quotedLength(const char* bytes, int32_t count) {
  return count + 2 + static_cast<int32_t>(std::count_if(bytes, bytes + count, needs_backslash));
}

void UTString::writeQuoted(char* output, const char* bytes, int32_t count) {
  *output++ = '"';
  for (const char byte : std::string_view(bytes, count)) {
    if (needs_backslash(byte)) *output++ = '\\';
    *output++ = byte;
  }
  *output = '"';
}

void UTString::appendQuoted(const char* bytes, int32_t count) {
  if (!bytes || count <= 0) return;
  UTString previous;
  writeQuoted(reserveAppend(quotedLength(bytes, count), previous), bytes, count);
}

void UTString::appendQuoted(const char* text) { appendQuoted(text, length_of(text)); }

void UTString::appendMaybeQuoted(const char* bytes, int32_t count) {
  if (needsQuoting(bytes, count)) {
    appendQuoted(bytes, count);
  } else {
    append(bytes, count);
  }
}

void UTString::appendMaybeQuoted(const char* text) { appendMaybeQuoted(text, length_of(text)); }

void UTString::assignQuoted(const char* bytes, int32_t count) {
  UTString result(bytes && count > 0 ? "" : nullptr);
  if (!result.isNull() && *bytes != '\0') writeQuoted(result.getBuffer(quotedLength(bytes, count)), bytes, count);
  swap(result);
}

void UTString::assignQuoted(const char* text) {
  if (text) assignQuoted(text, length_of(text));
}

UTString UTString::wrapped(int32_t width, const char* first_prefix, const char* next_prefix, int32_t* breaks) const {
  const int64_t longest_line = width == 0 ? 0 : int64_t{width} - 1;
  UTString result(first_prefix);
  std::string_view rest = view();
  int64_t room = longest_line - length_of(first_prefix);
  int32_t count = 0;
  while (const std::optional<size_t> position = find_break(rest, room)) {
    result.append(rest.data(), static_cast<int32_t>(*position));
    result.append('\n');
    result.append(next_prefix);
    rest.remove_prefix(*position + 1);
    room = longest_line - length_of(next_prefix);
    ++count;
  }
  result.append(rest.data(), static_cast<int32_t>(rest.size()));
  if (breaks) *breaks = count;
  return result;
}
