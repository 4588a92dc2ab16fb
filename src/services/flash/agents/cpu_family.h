// Which instruction set a target speaks, and how its core is started, from the host's CPU identification string.
#pragma once

#include <cstdint>

enum class CpuFamily : int32_t {
  kMips = 0,
  kPowerPc = 1,
  kPowerPcVle = 2,  // Variable-length encoding.
  kColdFire = 3,
  kArm = 4,
  kBlackfin = 5,
  kMajor11 = 6,
  kMipsVariant = 7,
  kAArch64 = 8,
  kUnknown = 9,
};

// Refines kArm, and marks two kinds of PowerPC. The codes that have no name here have no effect.
enum class CpuCore : int32_t {
  kArm7 = 0,
  kByteBus = 9,  // Needs byte loads from a device that is 8 bits wide.
  kCortexM3 = 7,
  kCortexM4 = 10,
  kCortexM0 = 12,
  kAny = 13,
};

// Judges the first 63 characters of the string, which is either "id" and hexadecimal numbers or a processor's name, and
// for some targets a register. An empty string gives kUnknown and leaves *core as it is.
void classify_cpu(uint64_t ti, CpuFamily* family, CpuCore* core);

struct Cpu {
  static Cpu of(uint64_t ti) {
    Cpu cpu;
    classify_cpu(ti, &cpu.family, &cpu.core);
    return cpu;
  }

  CpuFamily family = CpuFamily::kUnknown;
  CpuCore core = CpuCore::kAny;
};
