// What the parts of one simulated chip have in common: the cells, what a test has arranged, and what it can observe.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/board/devices.h"

namespace sim {

// How well the chip behaves. It holds for all its controllers.
struct Conditions {
  // An operation shows as busy in this many reads of the status register.
  int erase_polls = 3;
  int program_polls = 1;

  bool stay_locked = false;         // Keys have no effect and raise nothing.
  bool stay_busy = false;           // Busy from now on; nothing is erased or programmed.
  bool hang_on_next_start = false;  // The next erase, programming or option change turns this into stay_busy.
  bool freeze_options = false;      // Variant 5: option programming runs, but leaves the protection as it was.
  bool refuse_breakpoints = false;

  // Reading this byte is a bus error, and on variant 5 a double ECC error, until its block is erased.
  std::optional<uint32_t> unreadable;
};

struct RegisterWrite {
  uint32_t address = 0;
  uint32_t value = 0;

  bool operator==(const RegisterWrite&) const = default;
};

// The contents of flash and EEPROM.
class Cells {
 public:
  explicit Cells(const Device& device);

  // Empty unless the whole range exists.
  std::span<uint8_t> at(uint32_t address, uint32_t size);

  std::vector<uint8_t>& all() { return bytes_; }
  const std::vector<uint8_t>& all() const { return bytes_; }

 private:
  struct Extent {
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
  };

  std::vector<Extent> extents_;
  std::vector<uint8_t> bytes_;
};

struct ChipState {
  explicit ChipState(const Device& described) : device(described), cells(described) {}

  // Records a broken rule with the address or value that broke it.
  void violation(const char* rule, uint64_t culprit);

  const Device& device;
  Cells cells;
  Conditions conditions;
  std::vector<RegisterWrite> register_writes;
  std::vector<std::string> violations;
};

}  // namespace sim
