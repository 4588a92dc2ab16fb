// 31-bit hashes of short names.
#pragma once

#include <cstdint>

// Takes at most nine bytes: of a longer name, three each from its start, its middle and its end.
uint32_t gen_symhash(const char* name, int length);

// Takes all bytes, and pads a short name with blanks to nine.
uint32_t gen_symhash9(const char* name, int length);
