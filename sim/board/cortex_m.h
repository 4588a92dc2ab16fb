// The board's processor: Unicorn, set to the chip's core, executing from RAM.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "sim/board/bus.h"
#include "sim/board/devices.h"
#include "sim/target.h"

namespace sim {

class CortexM {
 public:
  CortexM(Core core, Bus& bus);
  ~CortexM();

  // Knows r0 to r12, sp, lr, pc, EPSR and PRIMASK, and takes CPSR as a debugger's other name for the status register.
  std::optional<uint32_t> readRegister(std::string_view name) const;
  bool writeRegister(std::string_view name, uint32_t value);

  // Code that runs for long without touching flash or EEPROM has stalled.
  RunResult run(uint32_t start, std::span<const uint64_t> breakpoints);

  // Of all runs so far.
  uint64_t instructionCount() const { return instruction_count_; }

 private:
  class Engine;
  enum Register { kSp = 13, kLr, kPc, kEpsr, kPrimask, kCpsr, kRegisterCount };

  Core core_;
  Bus& bus_;
  std::array<uint32_t, kRegisterCount> registers_{};
  uint64_t instruction_count_ = 0;
  std::unique_ptr<Engine> engine_;  // Made for the first run, since most of a board's cost lies here.
};

}  // namespace sim
