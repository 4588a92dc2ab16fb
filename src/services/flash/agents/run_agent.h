// Running a small program, an agent, in the target's RAM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "services/flash/driver_callbacks.h"

// A register that the agent expects to be loaded.
struct AgentReg {
  char name[16] = {};
  uint64_t value = 0;
  bool is_addr = false;
};

inline constexpr bool kAddress = true;
inline constexpr bool kValue = false;

// A register table ends at the first empty name, or after this many entries.
inline constexpr size_t kMaxAgentRegs = 32;

// Downloads run->agent_size bytes of `code`, whose words have `instruction_bits` bits (16 or 32), loads the registers
// and runs the agent to its last instruction. Unless run->addr_given, the host chooses the place, and `run` receives
// the addresses. When the agent stalls, the message gives the value of `flash_register`, unless that is null.
//
// Returns whether the agent reached its end; `err`, which may be null, tells why not. Either way the breakpoint is
// cleared and the processor's mode restored.
bool run_agent(uint64_t ti, const void* code, AgentRun* run, uint8_t instruction_bits,
               std::span<const AgentReg> registers, const char* flash_register, FlashError* err);

// An agent's words, with their width.
struct AgentCode {
  constexpr AgentCode() = default;
  template <typename Word>
  constexpr AgentCode(std::span<const Word> image)
      : words(image.data()), bytes(static_cast<int32_t>(image.size_bytes())), instruction_bits(sizeof(Word) * 8) {}

  const void* words = nullptr;
  int32_t bytes = 0;
  uint8_t instruction_bits = 0;
};

// run_agent at the place that the host chooses, with the default time limit.
bool run_agent(uint64_t ti, const AgentCode& code, std::span<const AgentReg> registers, const char* flash_register,
               FlashError* err);

// Reads the registers that explain a fault, so that they show in the host's own trace. The values are dropped.
void read_fault_registers(uint64_t ti);
