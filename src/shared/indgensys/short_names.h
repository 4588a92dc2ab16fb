// File names of bounded length that stand for longer paths.
#pragma once

#include <cstdint>

// 0 for null.
uint32_t gen_namehash(const char* text);

// Eight hexadecimal digits of a hash and as much of the end of `name` as fits into `size` bytes, with '@' for every
// separator and ':'. The hash covers all of the name or only that end. The caller frees the result, which is null for
// a size below 10.
char* gen_shortname(const char* name, int size, bool hash_tail_only);

// 64 bytes, with a hash of the end only.
char* gen_shortname64(const char* name);
