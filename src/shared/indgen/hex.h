// Bytes as hexadecimal text. The LOW four bits of each byte come first: 0x1F is "f1".
#pragma once

#include <cstdint>

// The value of a hexadecimal digit of either case, or -1.
int gen_hexdigit(int c);

// A new string of lower-case digits.
char* gen_hexencode(const void* data, int length);

// A new block with the bytes; a last odd digit is ignored. Null for an empty text or a bad digit. *length is always
// set.
uint8_t* gen_hexdecode(const char* text, int* length);
