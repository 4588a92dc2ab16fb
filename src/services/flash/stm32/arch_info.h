// What the driver knows about a bank. The host keeps it between requests, as 32 words that it does not look into.
#pragma once

#include <array>
#include <cstdint>

// Detection creates the record and the chip database completes it. The flags are bytes, since the host may hand back
// any value.
struct STM32ArchInfo {
  int32_t core_class = 0;  // The number in "Cortex-M4".
  int32_t variant = 0;     // A Variant, or whatever the chip database says.
  int32_t dev_id = 0;
  uint32_t reg_base = 0;
  uint32_t bank_base = 0;
  int32_t page_bytes = 0;
  uint8_t size_2m = 0;  // There is flash beyond the first megabyte.
  uint8_t db1m = 0;     // Two option bits that select the sector controller's layout.
  uint8_t ndbank = 0;
  uint8_t eeprom = 0;
  std::array<uint8_t, 32> erased_blocks{};  // One bit for each block that was erased and not programmed since.
  std::array<uint32_t, 17> unused{};        // Carried back and forth unchanged.
};

// Words that the host does not return read as 0.
STM32ArchInfo load_arch_info(uint64_t bi);
void store_arch_info(uint64_t bi, const STM32ArchInfo& info);

// Blocks outside 0 to 255 are never marked.
void mark_erased_block(STM32ArchInfo& info, int32_t block, bool erased);
bool erased_block_marked(const STM32ArchInfo& info, int32_t block);

// Whether the address lies where an STM32 maps its flash and EEPROM.
constexpr bool is_flash_address(uint32_t address) { return address >= 0x08000000 && address <= 0x0FFFFFFF; }
