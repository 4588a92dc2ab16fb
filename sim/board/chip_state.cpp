/*
 * Keeps all cells in one byte array, finds them by address through a list of extents, and collects
 * a limited number of rule violations as text.
 */
#include "sim/board/chip_state.h"

#include <cinttypes>
#include <cstdio>

namespace sim {

Cells::Cells(const Device& device) {
  uint32_t total = 0;
  for (const DeviceBank& bank : device.banks) {
    for (const DeviceBlock& block : bank.blocks) {
      // Blocks that follow on directly share an extent, so a range may cross blocks and banks but
      // not a gap. With 32 KiB of flash at 0x08000000 and EEPROM at 0x08080000, the extents have
      // offsets 0 and 0x8000.
      if (extents_.empty() || extents_.back().address + extents_.back().size != block.address) {
        extents_.push_back({.address = block.address, .offset = total});
      }
      extents_.back().size += block.size;
      total += block.size;
    }
  }
  bytes_.assign(total, device.erased_value);
}

std::span<uint8_t> Cells::at(uint32_t address, uint32_t size) {
  for (const Extent& extent : extents_) {
    const uint32_t offset = address - extent.address;
    if (offset < extent.size && size <= extent.size - offset) return {bytes_.data() + extent.offset + offset, size};
  }
  return {};
}

void ChipState::violation(const char* rule, uint64_t culprit) {
  constexpr size_t kLimit = 20;  // An agent that goes wrong does so for every word of a block.
  if (violations.size() >= kLimit) return;
  char number[32];
  std::snprintf(number, sizeof number, ": 0x%08" PRIx64, culprit);
  violations.push_back(std::string(rule) + number);
}

}  // namespace sim
