// A simulated STM32 behind a debug probe: RAM, flash, EEPROM, the flash controllers and a processor that executes what
// was downloaded. It refuses what silicon refuses, and keeps a list of the rules that were broken.
//
//   sim::Board board("STM32F407");
//   board.fill(1);
//   board.protect(0x08004000);
//   ... let the host work on it ...
//   EXPECT_EQ(board.violations(), std::vector<std::string>{});
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board/bus.h"
#include "sim/board/chip_state.h"
#include "sim/board/cortex_m.h"
#include "sim/board/devices.h"
#include "sim/target.h"

namespace sim {

class Board final : public Target {
 public:
  // The board starts erased and locked. The device must outlive it; a name that find_device does not know aborts.
  explicit Board(const Device& device);
  explicit Board(std::string_view name);

  const Device& device() const { return chip_.device; }

  std::string cpuString() const override;
  bool bigEndian() const override { return false; }
  std::optional<uint64_t> read(uint64_t address, int bits) override;
  bool write(uint64_t address, int bits, uint64_t value) override;
  bool readBytes(uint64_t address, std::span<uint8_t> bytes) override;
  std::optional<uint64_t> readRegister(std::string_view name) override;
  bool writeRegister(std::string_view name, uint64_t value) override;
  std::optional<int> setBreakpoint(uint64_t address, int bits) override;  // Ids count up from 0.
  bool clearBreakpoint(int id) override;
  RunResult run(uint64_t start) override;

  // The rest is for tests, and goes round the controllers. An address outside flash and EEPROM aborts.

  // The cells themselves, to read or to change.
  std::span<uint8_t> cells(uint32_t address, uint32_t size);
  std::span<uint8_t> cells(const DeviceBlock& block) { return cells(block.address, block.size); }
  // All cells, bank after bank, and the position of an address among them.
  const std::vector<uint8_t>& contents() const { return chip_.cells.all(); }
  size_t offsetOf(uint32_t address) { return cells(address, 1).data() - contents().data(); }
  // Sets all cells to noise that depends on the seed.
  void fill(uint64_t seed);

  // Write protection of the block that holds the address. On variant 5 four 8 KiB sectors share theirs.
  void protect(uint32_t address, bool on = true);
  bool isProtected(uint32_t address);

  // Sets status flags, as an earlier failure would have left them, in the controller in charge of the address.
  void raiseFlags(uint32_t flags, uint32_t address = kFlashBase);

  // May be changed at any time.
  Conditions& conditions() { return chip_.conditions; }

  // Puts the controllers into their state after power-on: locked, idle and without flags.
  void reset() { bus_.resetControllers(); }

  // Every write to a controller register, by the probe or by the processor, oldest first.
  std::vector<RegisterWrite>& registerWrites() { return chip_.register_writes; }
  // One line for each broken rule, up to a limit. Running into write protection breaks none, nor does a failed read.
  std::vector<std::string>& violations() { return chip_.violations; }

  uint64_t instructionCount() const { return cpu_.instructionCount(); }
  size_t breakpointCount() const { return breakpoints_.size(); }

 private:
  Controller& controllerFor(uint32_t address);

  ChipState chip_;
  Bus bus_{chip_};
  CortexM cpu_{chip_.device.core, bus_};
  std::map<int, uint32_t> breakpoints_;
  int next_breakpoint_ = 0;
};

}  // namespace sim
