#pragma once

#include <cstdint>

constexpr uint16_t gen_bswap16(uint16_t value) { return __builtin_bswap16(value); }
constexpr uint32_t gen_bswap32(uint32_t value) { return __builtin_bswap32(value); }
constexpr uint64_t gen_bswap64(uint64_t value) { return __builtin_bswap64(value); }

// Write and read four bytes at any alignment. False when a pointer is null.
bool gen_put32(uint32_t value, void* buffer, bool big_endian);
bool gen_get32(const void* buffer, uint32_t* value, bool big_endian);

// Reverses the bytes of every unit in place. A null buffer, or a size that is no whole number of units, is reported as
// an error and gives false.
bool gen_switch_endian(void* buffer, uint64_t size, uint64_t unit_size);
