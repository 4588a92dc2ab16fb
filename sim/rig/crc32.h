#pragma once

#include <cstdint>
#include <span>

namespace sim {

// The standard CRC-32, bit by bit, so that it has not even a table in common with the library's.
inline uint32_t crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = UINT32_MAX;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1) * 0xEDB88320;
  }
  return ~crc;
}

}  // namespace sim
