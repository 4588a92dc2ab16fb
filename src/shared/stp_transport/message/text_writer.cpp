#include <string_view>

#include "shared/indgen/strings.h"
#include "shared/stp_transport/message/hex_number.h"
#include "shared/stp_transport/stp_message.h"

namespace {

// A 64-bit number is its high word without leading zeros and all eight digits of its low word.
constexpr int kMinDigitsOf64Bits = 9;

}  // namespace

// Lets `write` fill up to `room` bytes at the end of the body; it returns where it stopped.
template <typename Writer>
void STPMessage::putAscii(size_t room, Writer write) {
  const auto needed = static_cast<int64_t>(room);
  if (length() + needed > capacity()) grow(needed);
  seekWrite(offsetOf(write(data() + length())));
}

template <typename Element>
void STPMessage::putAsciiElements(std::span<const Element> elements) {
  putAscii(elements.size() * (kHexNumberRoom<Element> + 1), [elements](char* out) {
    for (const Element element : elements) {
      out = write_hex_number(out, element);
      *out++ = ' ';
    }
    return out;
  });
}

void STPMessage::putAsciiName(const char* name) {
  putAsciiText(name);
  putU8(':');
}

void STPMessage::putAsciiText(const char* text) { putText(or_empty(text)); }

void STPMessage::putAsciiChars(const char* chars, int count) {
  if (chars && count > 0 && *chars != '\0') putArray(chars, count, 1);
}

void STPMessage::putAsciiBareWord(const char* word) {
  putAsciiText(word);
  putU8(' ');
}

void STPMessage::putAsciiWord(const char* name, const char* word) {
  putAsciiName(name);
  putAsciiBareWord(word);
}

void STPMessage::putAsciiNumbers(std::span<const uint8_t> elements) { putAsciiElements(elements); }
void STPMessage::putAsciiNumbers(std::span<const uint16_t> elements) { putAsciiElements(elements); }
void STPMessage::putAsciiNumbers(std::span<const uint32_t> elements) { putAsciiElements(elements); }

void STPMessage::putAsciiNumber(uint32_t value) { putAsciiElements<uint32_t>({&value, 1}); }

void STPMessage::putAsciiNumber64(uint64_t value) {
  putAscii(kHexNumberRoom<uint64_t> + 1, [value](char* out) {
    out = write_hex_number(out, value, kMinDigitsOf64Bits);
    *out++ = ' ';
    return out;
  });
}

void STPMessage::putAsciiInt(const char* name, uint32_t value) {
  putAsciiName(name);
  putAsciiNumber(value);
}

void STPMessage::putAsciiInt64(const char* name, uint64_t value) {
  putAsciiName(name);
  putAsciiNumber64(value);
}

void STPMessage::putAsciiQuoted(const char* text) {
  if (!text) {
    putText("null ");
    return;
  }
  putU8('"');
  for (const char character : std::string_view(text)) {
    if (character == '"' || character == '\\' || character == '\n') putU8('\\');
    putU8(character == '\n' ? 'n' : character);
  }
  putText("\" ");
}

void STPMessage::putAsciiString(const char* name, const char* text) {
  putAsciiName(name);
  putAsciiQuoted(text);
}

void STPMessage::putAsciiRawQuoted(const char* text) {
  putU8('"');
  putAsciiText(text);
  putText("\" ");
}

void STPMessage::putAsciiRawString(const char* name, const char* text) {
  putAsciiName(name);
  putAsciiRawQuoted(text);
}

void STPMessage::beginAsciiArray(const char* name, int count) {
  putAsciiName(name);
  beginAsciiArrayElement(count);
}

void STPMessage::beginAsciiArrayElement(int count) {
  if (count >= 0) {
    putU8('(');
    putAsciiNumber(count);
    putU8(')');
  }
  putText("[ ");
}

void STPMessage::endAsciiArray() { putText(" ] "); }

void STPMessage::beginAsciiStruct(const char* name) {
  putAsciiName(name);
  beginAsciiElement();
}

void STPMessage::beginAsciiElement() { putText("{ "); }

void STPMessage::endAsciiStruct() { putText(" } "); }
