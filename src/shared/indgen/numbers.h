// Reading integers from text.
//
// `end`, which may be null, receives the first byte not used; the start of the text when there was no digit. Base 0
// takes the base from a "0x" or "0" prefix. A bad base sets errno to EINVAL and overflow to ERANGE; nothing clears it.
#pragma once

#include <cstdint>

// As a 32-bit strtoul: overflow gives all bits set, and '-' negates. A null text gives 0 and a null end.
uint32_t gen_strtoul(const char* text, const char** end, int base);

// The same 32 bits as a signed value.
int32_t gen_strtoint(const char* text, const char** end, int base);

// Overflow gives the nearest value that fits. A null text is fatal.
int64_t gen_strtoll(const char* text, const char** end, int base);

// Overflow gives all bits set, and '-' negates. A null text is fatal.
uint64_t gen_strtoull(const char* text, const char** end, int base);

// The most negative value stays as it is.
constexpr int64_t gen_abs64(int64_t value) {
  return value < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(value)) : value;
}
