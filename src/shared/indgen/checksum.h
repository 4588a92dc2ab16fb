// Cyclic redundancy checks with 32-bit registers.
#pragma once

#include <cstdint>

// The standard CRC-32.
uint32_t gen_crc32(const void* data, uint64_t length);

// The standard CRC-32 piece by piece: start with 0xFFFFFFFF and invert the last result.
uint32_t gen_crc32_update(const void* data, uint64_t length, uint32_t crc);

// Returns the register after the data, taken least significant bit first. The polynomial is in reflected form.
uint32_t gen_crc_lsb(const void* data, uint64_t length, uint32_t crc, uint32_t polynomial);

// Update *crc with the data, taken most significant bit first; the second with the polynomial 0x10211021.
void gen_crc_msb_update(const void* data, uint64_t length, uint32_t* crc, uint32_t polynomial);
void gen_crc32_msb(const void* data, uint64_t length, uint32_t* crc);
