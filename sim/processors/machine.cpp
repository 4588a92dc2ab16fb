#include "sim/processors/machine.h"

namespace sim {

std::optional<uint64_t> Machine::read(uint64_t address, int size) {
  if (size == 0 || address % size != 0 || !byteAt(address)) return std::nullopt;
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= uint64_t{*byteAt(address + (big_endian ? size - 1 - i : i))} << (8 * i);
  return value;
}

bool Machine::write(uint64_t address, int size, uint64_t value) {
  if (!read(address, size)) return false;
  for (int i = 0; i < size; ++i) *byteAt(address + (big_endian ? size - 1 - i : i)) = value >> (8 * i);
  return true;
}

uint8_t* Machine::byteAt(uint64_t address) {
  // Unicorn's PowerPC is big-endian only. With the bytes of each word reversed, it sees little-endian words.
  if (isa == Isa::powerpc && !big_endian) address ^= 3;
  for (Region& region : regions) {
    if (address - region.base < region.bytes.size()) return &region.bytes[address - region.base];
  }
  return nullptr;
}

}  // namespace sim
