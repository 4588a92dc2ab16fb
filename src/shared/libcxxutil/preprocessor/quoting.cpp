/*
 * Writes and reads double-quoted strings, one character at a time. Both directions share the
 * tables of control characters, and both measure a character by the locale, so that a trailing
 * byte that looks like a quote or backslash is not taken for one. Finding the end and undoing the
 * escapes use the same test for a backslash.
 */
#include "shared/libcxxutil/preprocessor/quoting.h"

#include <string>
#include <string_view>

#include "shared/indgen/concat.h"
#include "shared/indgen/hex.h"
#include "shared/mbchar/mbchar.h"

namespace {

// This and the next string are matched by position, so they must keep the same order and length.
constexpr std::string_view kControls = "\a\b\t\n\v\f\r";
constexpr std::string_view kControlLetters = "abtnvfr";
constexpr std::string_view kEscapedAsThemselves = "\1\2\3\"'\\";

char read_digits(const char*& cursor, int base, int most) {
  int value = 0;
  for (; most > 0; --most, ++cursor) {
    const int digit = gen_hexdigit(*cursor);
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
  }
  return static_cast<char>(value);
}

// The cursor stands after the backslash.
char read_escape(const char*& cursor) {
  // A first digit of at most 3 keeps three octal digits within a byte: `\101` is 65 and `\377` is
  // 255.
  if (*cursor >= '0' && *cursor <= '3') return read_digits(cursor, 8, 3);
  const char letter = *cursor++;
  if (letter == 'x') return read_digits(cursor, 16, 2);
  const size_t control = kControlLetters.find(letter);
  return control == std::string_view::npos ? letter : kControls[control];
}

// A backslash right before the terminator is an ordinary character; otherwise the scan would step
// over the terminator.
bool starts_escape(const char* text) { return text[0] == '\\' && text[1] != '\0'; }

}  // namespace

char ut_escape_letter(char byte) {
  if (const size_t control = kControls.find(byte); control != std::string_view::npos) return kControlLetters[control];
  return kEscapedAsThemselves.find(byte) == std::string_view::npos ? '\0' : byte;
}

const char* append_escaped_character(std::string& out, const char* text) {
  const int length = gen_mbcharlen(text);
  if (const char letter = ut_escape_letter(*text)) {
    out += {'\\', letter};
  } else {
    out.append(text, length);
  }
  return text + length;
}

char* ut_quote(const char* text) {
  if (!text) return nullptr;
  std::string quoted = "\"";
  while (*text) text = append_escaped_character(quoted, text);
  quoted += '"';
  return new_library_string(quoted);
}

const char* quoted_character_end(const char* text) { return text + (starts_escape(text) ? 2 : gen_mbcharlen(text)); }

const char* ut_quoted_end(const char* text) {
  if (*text) ++text;
  while (*text && *text != '"') text = quoted_character_end(text);
  return *text ? text + 1 : text;
}

// Working in place is possible because the output stays behind the input: the opening quote is
// skipped, and an escape of two or more bytes writes one.
char* ut_unquote(char* destination, const char* source) {
  char* out = destination;
  if (*source) ++source;
  while (*source && *source != '"') {
    if (starts_escape(source)) {
      *out++ = read_escape(++source);
      continue;
    }
    for (int left = gen_mbcharlen(source); left > 0; --left) *out++ = *source++;
  }
  *out = '\0';
  return destination;
}

char* ut_unquote_dup(const char* text, const char** end) {
  if (*text != '"') return nullptr;
  const char* stop = ut_quoted_end(text);
  // Points into the caller's text, not into the copy.
  if (end) *end = stop;
  char* copy = new_library_string({text, stop});
  return ut_unquote(copy, copy);
}
