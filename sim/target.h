// What the simulated host needs from a target: the view that a debug probe gives of a halted processor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sim {

enum class RunResult {
  reached,  // stopped at a breakpoint, with "pc" on it
  stalled,  // still running when the probe lost patience, with "pc" where it was halted
  faulted,  // took an exception, with "pc" in the handler
};

class Target {
 public:
  virtual ~Target() = default;

  // The debugger's identification of the processor, such as "id1825,maj00000018,min00000025".
  virtual std::string cpuString() const = 0;
  virtual bool bigEndian() const = 0;

  // One bus access of 8, 16 or 32 bits, in the target's byte order. Nothing and false mean a bus error.
  virtual std::optional<uint64_t> read(uint64_t address, int bits) = 0;
  virtual bool write(uint64_t address, int bits, uint64_t value) = 0;

  // Fills `bytes` from memory. False when any of them cannot be read.
  virtual bool readBytes(uint64_t address, std::span<uint8_t> bytes) {
    for (uint8_t& byte : bytes) {
      const std::optional<uint64_t> value = read(address++, 8);
      if (!value) return false;
      byte = static_cast<uint8_t>(*value);
    }
    return true;
  }

  // Names are matched ignoring case. Nothing and false mean that the processor has no such register.
  virtual std::optional<uint64_t> readRegister(std::string_view name) = 0;
  virtual bool writeRegister(std::string_view name, uint64_t value) = 0;

  // Sets a breakpoint on the instruction of `bits` bits at `address`. Returns its id, or nothing when it is refused.
  virtual std::optional<int> setBreakpoint(uint64_t address, int bits) = 0;
  // False when no breakpoint has this id.
  virtual bool clearBreakpoint(int id) = 0;

  // Executes from `start` with the registers as they stand, and returns once the processor is halted again.
  virtual RunResult run(uint64_t start) = 0;
};

}  // namespace sim
