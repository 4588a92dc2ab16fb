// A processor of one of the other families that have a CRC agent, with memory and nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "sim/processors/machine.h"
#include "sim/target.h"

namespace sim {

class BareTarget final : public Target {
 public:
  static constexpr uint32_t kRam = 0x20000000;
  static constexpr uint32_t kRamBytes = 0x4000;
  static constexpr uint32_t kRomBytes = 0x10000;

  // ColdFire is always big-endian, and AArch64 here always little-endian. Unlike real ROM, this one takes write().
  BareTarget(Isa isa, bool big_endian, uint32_t rom = 0x08000000);

  // Replaces the identification, which starts as one typical of the family.
  void setCpuString(std::string text) { cpu_string_ = std::move(text); }
  void load(uint32_t address, std::span<const uint8_t> bytes);

  std::string cpuString() const override { return cpu_string_; }
  bool bigEndian() const override { return machine_.big_endian; }
  std::optional<uint64_t> read(uint64_t address, int bits) override;
  bool write(uint64_t address, int bits, uint64_t value) override;
  std::optional<uint64_t> readRegister(std::string_view name) override;
  bool writeRegister(std::string_view name, uint64_t value) override;
  std::optional<int> setBreakpoint(uint64_t address, int bits) override;
  bool clearBreakpoint(int id) override { return breakpoints_.erase(id) != 0; }
  // An ARM7 starts in ARM state unless CPSR says Thumb.
  RunResult run(uint64_t start) override;

 private:
  Machine machine_;
  std::string cpu_string_;
  std::map<int, uint64_t> breakpoints_;
  int next_breakpoint_ = 0;
};

}  // namespace sim
