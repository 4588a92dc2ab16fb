// The one form in which text bodies and logs write numbers. Flash images pass through here byte by byte, which is why
// it does not use the formatter.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

// The most characters that write_hex_number needs for a value of that type.
template <typename Number>
constexpr size_t kHexNumberRoom = 2 + 2 * sizeof(Number);

// Writes "0x" and at least `min_digits` lower-case digits, not terminated. Returns their end.
inline char* write_hex_number(char* out, uint64_t value, int min_digits = 1) {
  *out++ = '0';
  *out++ = 'x';
  const int digits = std::max((static_cast<int>(std::bit_width(value)) + 3) / 4, min_digits);
  char* const end = out + digits;
  for (char* digit = end; digit != out; value >>= 4) *--digit = "0123456789abcdef"[value & 0xF];
  return end;
}
