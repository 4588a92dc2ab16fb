// The state of a bare target, and the two engines that can run it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/target.h"

namespace sim {

enum class Isa { arm7, aarch64, mips, powerpc, coldfire, blackfin };

struct Machine {
  struct Region {
    uint64_t base = 0;
    std::vector<uint8_t> bytes;
  };

  static constexpr size_t kInstructionLimit = 2'000'000;

  // Aligned accesses only.
  std::optional<uint64_t> read(uint64_t address, int size);
  bool write(uint64_t address, int size, uint64_t value);

  Isa isa = Isa::arm7;
  bool big_endian = false;
  std::vector<Region> regions;
  std::map<std::string, uint64_t> registers;  // By name, in lower case.

 private:
  uint8_t* byteAt(uint64_t address);
};

// Both run from the register "pc" to one of the breakpoints.
RunResult run_in_unicorn(Machine& machine, std::span<const uint64_t> breakpoints);
RunResult interpret_blackfin(Machine& machine, std::span<const uint64_t> breakpoints);

}  // namespace sim
