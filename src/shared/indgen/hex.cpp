#include "shared/indgen/hex.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "shared/indgen/characters.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"

namespace {

constexpr std::string_view kDigits = "0123456789abcdef";

}  // namespace

int gen_hexdigit(int c) {
  if (!gen_isalnum(c)) return -1;
  const size_t value = kDigits.find(ascii_lower(static_cast<char>(c)));
  return value == std::string_view::npos ? -1 : static_cast<int>(value);
}

char* gen_hexencode(const void* data, int length) {
  const std::span bytes(static_cast<const uint8_t*>(data), std::max(length, 0));
  GenString text = make_gen_block<char>(2 * bytes.size() + 1);
  char* next = text.get();
  for (const uint8_t byte : bytes) {
    *next++ = kDigits[byte % 16];
    *next++ = kDigits[byte / 16];
  }
  return text.release();
}

uint8_t* gen_hexdecode(const char* text, int* length) {
  const int digits = gen_strlen(or_empty(text));
  *length = digits / 2;
  GenBlock<uint8_t> bytes = make_gen_block<uint8_t>(digits);
  for (int index = 0; index < *length; ++index, text += 2) {
    const int low = gen_hexdigit(text[0]);
    const int high = gen_hexdigit(text[1]);
    if (low < 0 || high < 0) return nullptr;
    bytes[index] = static_cast<uint8_t>(high * 16 + low);
  }
  return bytes.release();
}
