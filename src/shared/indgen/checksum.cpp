#include "shared/indgen/checksum.h"

#include <span>

namespace {

constexpr uint32_t kCrc32Reflected = 0xEDB88320;
constexpr uint32_t kMsbPolynomial = 0x10211021;
constexpr uint32_t kTopBit = 0x80000000;

std::span<const uint8_t> bytes_of(const void* data, uint64_t length) {
  return {static_cast<const uint8_t*>(data), length};
}

}  // namespace

uint32_t gen_crc32(const void* data, uint64_t length) { return ~gen_crc32_update(data, length, 0xFFFFFFFF); }

uint32_t gen_crc32_update(const void* data, uint64_t length, uint32_t crc) {
  return gen_crc_lsb(data, length, crc, kCrc32Reflected);
}

uint32_t gen_crc_lsb(const void* data, uint64_t length, uint32_t crc, uint32_t polynomial) {
  for (const uint8_t byte : bytes_of(data, length)) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? polynomial : 0);
  }
  return crc;
}

void gen_crc_msb_update(const void* data, uint64_t length, uint32_t* crc, uint32_t polynomial) {
  uint32_t value = *crc;
  for (const uint8_t byte : bytes_of(data, length)) {
    value ^= uint32_t{byte} << 24;
    for (int bit = 0; bit < 8; ++bit) value = (value << 1) ^ ((value & kTopBit) != 0 ? polynomial : 0);
  }
  *crc = value;
}

void gen_crc32_msb(const void* data, uint64_t length, uint32_t* crc) {
  gen_crc_msb_update(data, length, crc, kMsbPolynomial);
}
