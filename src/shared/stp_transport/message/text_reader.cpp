// Every received body is followed by a NUL, and nothing here steps over one.
#include <algorithm>
#include <array>
#include <cstring>

#include "shared/genout/genout.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"
#include "shared/stp_transport/message/text_skipping.h"
#include "shared/stp_transport/stp_message.h"

namespace {

constexpr uint8_t kNotADigit = 0xFF;

constexpr std::array<uint8_t, 256> kDigitValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(kNotADigit);
  for (uint8_t digit = 0; digit < 10; ++digit) values['0' + digit] = digit;
  for (uint8_t letter = 0; letter < 6; ++letter) values['a' + letter] = values['A' + letter] = 10 + letter;
  return values;
}();

template <unsigned base>
inline uint64_t parse_digits(const char*& position) {
  uint64_t value = 0;
  for (unsigned digit = 0; (digit = kDigitValues[static_cast<uint8_t>(*position)]) < base; ++position) {
    value = value * base + digit;
  }
  return value;
}

inline uint64_t parse_number(const char*& position) {
  position = STPMessage::skipSpaces(position);
  const bool negative = *position == '-';
  if (negative || *position == '+') ++position;
  const bool hexadecimal = position[0] == '0' && position[1] == 'x';
  if (hexadecimal) position += 2;
  const uint64_t value = hexadecimal ? parse_digits<16>(position) : parse_digits<10>(position);
  return negative ? 0 - value : value;
}

template <typename Element>
const char* parse_numbers(const char* position, std::span<Element> elements) {
  for (Element& element : elements) element = static_cast<Element>(parse_number(position));
  return position;
}

bool ends_scope(char character) { return character == ']' || character == '}' || character == '\0'; }

// The text after `prefix`, or null when it does not begin with that.
const char* after_prefix(const char* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    if (*text != *prefix) return nullptr;
  }
  return text;
}

// The closing quote of a string whose contents begin here, or the end of the text.
const char* end_of_string(const char* position) {
  for (; *position && *position != '"'; ++position) {
    if (position[0] == '\\' && position[1]) ++position;
  }
  return position;
}

GenString unescape(const char* position, const char* end) {
  GenString copy = make_gen_block<char>(end - position + 1);
  for (char* out = copy.get(); position != end; ++position, ++out) {
    const bool escaped = *position == '\\' && position + 1 != end;
    if (escaped) ++position;
    *out = escaped && *position == 'n' ? '\n' : *position;
  }
  return copy;
}

const char* no_text(int* length) {
  *length = 0;
  return "";
}

}  // namespace

void STPMessage::moveCursorAndSearch(const char* position) {
  moveCursor(position);
  asciiNext = offsetOf(position);
}

const char* STPMessage::findAsciiField(const char* name) {
  const char* position = skipSpaces(data() + asciiNext);
  bool in_order = position == skipSpaces(getAsciiCursor());
  if (!in_order) moveCursor(position);

  while (!ends_scope(*position)) {
    const char* colon = after_prefix(position, or_empty(name));
    if (colon && *colon == ':') {
      const char* value = skipSpaces(colon + 1);
      moveCursor(value);
      if (in_order) asciiNext = offsetOf(skipAsciiValue(value));
      return value;
    }
    in_order = false;
    position = skipAsciiValue(skipPastColon(position));
  }
  return nullptr;
}

uint64_t STPMessage::readAsciiNumber64() {
  const char* position = getAsciiCursor();
  const uint64_t value = parse_number(position);
  moveCursor(position);
  return value;
}

uint32_t STPMessage::readAsciiNumber() { return static_cast<uint32_t>(readAsciiNumber64()); }
uint64_t STPMessage::getAsciiInt64(const char* name) { return findAsciiField(name) ? readAsciiNumber64() : 0; }
uint32_t STPMessage::getAsciiInt(const char* name) { return static_cast<uint32_t>(getAsciiInt64(name)); }

void STPMessage::readAsciiNumbers(std::span<uint8_t> out) { moveCursor(parse_numbers(getAsciiCursor(), out)); }
void STPMessage::readAsciiNumbers(std::span<uint16_t> out) { moveCursor(parse_numbers(getAsciiCursor(), out)); }
void STPMessage::readAsciiNumbers(std::span<uint32_t> out) { moveCursor(parse_numbers(getAsciiCursor(), out)); }

char* STPMessage::readAsciiString() {
  const char* position = skipSpaces(getAsciiCursor());
  if (*position != '"') {
    if (const char* after_null = after_prefix(position, "null ")) moveCursor(after_null);
    return nullptr;
  }
  const char* end = end_of_string(position + 1);
  moveCursor(*end ? end + 1 : end);
  return unescape(position + 1, end).release();
}

char* STPMessage::getAsciiString(const char* name) { return findAsciiField(name) ? readAsciiString() : nullptr; }

const char* STPMessage::peekAsciiWord(int* length) {
  const char* word = skipSpaces(getAsciiCursor());
  *length = static_cast<int>(std::strcspn(word, " "));
  asciiNext = offsetOf(skipSpaces(word + *length));
  return word;
}

const char* STPMessage::readAsciiWord(int* length) {
  const char* word = peekAsciiWord(length);
  seekRead(asciiNext);
  return word;
}

const char* STPMessage::getAsciiWord(const char* name, int* length) {
  return findAsciiField(name) ? readAsciiWord(length) : no_text(length);
}

const char* STPMessage::readAsciiQuotedRef(int* length) {
  const char* position = skipSpaces(getAsciiCursor());
  if (*position != '"') return no_text(length);
  const char* text = position + 1;
  *length = static_cast<int>(std::strcspn(text, "\""));
  const char* end = text + *length;
  moveCursorAndSearch(*end ? skipSpaces(end + 1) : end);
  return text;
}

const char* STPMessage::getAsciiQuotedRef(const char* name, int* length) {
  return findAsciiField(name) ? readAsciiQuotedRef(length) : no_text(length);
}

void STPMessage::failToEnter() {
  const char* cursor = getAsciiCursor();
  moveCursorAndSearch(cursor + std::strlen(cursor));
}

int STPMessage::enterAsciiArrayAt(const char* value) {
  const bool counted = value && *value == '(';
  uint32_t claimed = 0;
  if (counted) {
    claimed = gen_strtoul(value + 1, &value, 0);
    value = skipSpaces(value);
    if (*value) value = skipSpaces(value + 1);
  }
  if (!value || *value != '[') {
    failToEnter();
    return 0;
  }

  const char* elements = value + 1;
  moveCursorAndSearch(elements);
  if (!counted && *skipSpaces(elements) != ']') gen_warning("unspecified stp ascii array size");
  // Callers allocate and loop by the result, so the peer's claim alone must not decide it.
  return claimed == 0 ? 0 : static_cast<int>(std::min<size_t>(claimed, count_ascii_elements(elements)));
}

int STPMessage::enterAsciiArray(char** saved, const char* name) {
  const char* value = findAsciiField(name);
  *saved = data() + asciiNext;
  return enterAsciiArrayAt(value);
}

int STPMessage::enterAsciiArrayElement(char** saved) {
  *saved = data() + asciiNext;
  return enterAsciiArrayAt(skipSpaces(getAsciiCursor()));
}

void STPMessage::enterAsciiStructAt(const char* value) {
  if (value && *value == '{') {
    moveCursorAndSearch(value + 1);
  } else {
    failToEnter();
  }
}

void STPMessage::enterAsciiStruct(char** saved, const char* name) {
  const char* value = findAsciiField(name);
  *saved = data() + asciiNext;
  enterAsciiStructAt(value);
}

void STPMessage::enterAsciiElement(char** saved) {
  *saved = data() + asciiNext;
  enterAsciiStructAt(skipSpaces(getAsciiCursor()));
}

void STPMessage::enterAsciiBrace() {
  const char* position = skipSpaces(getAsciiCursor());
  if (*position == '{') moveCursorAndSearch(position + 1);
}

void STPMessage::leaveAscii(char closer, const char* saved) {
  const char* position = skipSpaces(getAsciiCursor());
  while (*position && *position != closer) position = skipAsciiValue(skipPastColon(position));
  moveCursor(*position ? position + 1 : position);
  asciiNext = offsetOf(saved);
}

void STPMessage::leaveAsciiArray(char** saved) { leaveAscii(']', *saved); }
void STPMessage::leaveAsciiStruct(char** saved) { leaveAscii('}', *saved); }

const char* STPMessage::nextAsciiField(const char** name) {
  const char* position = skipSpaces(data() + asciiNext);
  moveCursor(position);
  *name = nullptr;
  if (ends_scope(*position)) return nullptr;
  *name = position;
  const char* value = skipPastColon(position);
  moveCursor(value);
  asciiNext = offsetOf(skipAsciiValue(value));
  return value;
}

const char* STPMessage::nextAsciiValue() {
  const char* value = skipSpaces(data() + asciiNext);
  moveCursor(value);
  if (ends_scope(*value)) return nullptr;
  asciiNext = offsetOf(skipAsciiValue(value));
  return value;
}
