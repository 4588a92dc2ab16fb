// The chips that the board can be: every device id, flash size and erase layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

constexpr uint32_t kFlashBase = 0x08000000;
constexpr uint32_t kRamBase = 0x20000000;

enum class Core { m0, m3, m4, m7 };  // An M0+ runs the same code as an M0, and debuggers call it one.

// What one erase takes. EEPROM is erased word by word; its blocks are as large as the chip's flash pages.
struct DeviceBlock {
  uint32_t address = 0;
  uint32_t size = 0;
  int number = 0;  // What selects it in the control register; its position where the controller goes by address.
};

// What a debugger treats as one flash bank: the flash behind one set of registers, or the data EEPROM. Two halves that
// share their registers are one bank, with a jump in the block numbers and perhaps in the addresses.
struct DeviceBank {
  uint32_t base = 0;
  uint32_t registers = 0;
  bool eeprom = false;
  std::vector<DeviceBlock> blocks;  // By rising address.

  // Null when no block holds the address, or has the number.
  const DeviceBlock* blockAt(uint32_t address) const;
  const DeviceBlock* blockNumbered(int number) const;
};

struct Device {
  std::string name;    // The part, followed by the option when there is one: "STM32F427AG:DB1M=1".
  std::string family;  // "F4"
  std::string option;  // The option bit that selects this layout; empty for the layout that leaves the factory.
  uint32_t id = 0;
  Core core = Core::m3;
  int variant = 0;  // Of the flash controller, 1 to 5.
  uint8_t erased_value = 0;
  uint32_t flash_bytes = 0;
  uint32_t ram_bytes = 0;
  std::vector<DeviceBank> banks;  // The one at kFlashBase first, EEPROM last.
};

std::span<const Device> all_devices();

// The device of that name, or else the only part whose name begins so, ignoring case. Null when there is none.
const Device* find_device(std::string_view name);

}  // namespace sim
