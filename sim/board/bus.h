// The chip's address space, as the probe and the processor both see it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/board/chip_state.h"
#include "sim/board/controller.h"

namespace sim {

class Bus {
 public:
  explicit Bus(ChipState& chip);

  // One access of 1, 2 or 4 bytes. Nothing and false mean a bus error.
  std::optional<uint32_t> read(uint32_t address, uint32_t size);
  bool write(uint32_t address, uint32_t size, uint32_t value);

  // A range of RAM, flash or EEPROM. Empty on a bus error.
  std::span<const uint8_t> readMemory(uint32_t address, uint32_t size);

  std::span<uint8_t> ram() { return ram_; }
  uint32_t registerBase() const { return chip_.device.banks.front().registers; }

  // Counts the reads and writes of flash and EEPROM.
  uint64_t cellAccesses() const { return cell_accesses_; }

  // The controller in charge of the cell at this address, or null.
  Controller* controllerFor(uint32_t address);
  void resetControllers();

 private:
  std::span<uint8_t> ramAt(uint32_t address, uint32_t size);
  Controller* controllerWithRegister(uint32_t address);
  std::optional<uint32_t> readIdentification(uint32_t address) const;

  ChipState& chip_;
  std::vector<uint8_t> ram_;
  Controllers controllers_;  // By rising address, of registers and of flash alike.
  uint64_t cell_accesses_ = 0;
};

}  // namespace sim
