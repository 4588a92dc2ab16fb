/*
 * Runs a Machine in a fresh Unicorn engine that lives for one call. The Machine's instruction set
 * and byte order choose the engine's model; then the memory is mapped, the registers are copied
 * in, and the code runs to a breakpoint or the instruction limit. Memory is shared with the
 * engine, so stores show in the regions even after a fault. Registers are copies, and come back
 * only when emulation ends without an error.
 */
#include <algorithm>
#include <memory>

#include <unicorn/unicorn.h>

#include "sim/processors/machine.h"

namespace sim {
namespace {

constexpr uint64_t kThumbState = 0x20;

struct Model {
  uc_arch architecture = UC_ARCH_ARM;
  int mode = 0;
  int cpu = 0;
  int pc = 0;
  int first_register = 0;
};

Model model_of(const Machine& machine) {
  const int order = machine.big_endian ? UC_MODE_BIG_ENDIAN : UC_MODE_LITTLE_ENDIAN;
  switch (machine.isa) {
    case Isa::aarch64: return {UC_ARCH_ARM64, UC_MODE_ARM, UC_CPU_ARM64_A53, UC_ARM64_REG_PC, UC_ARM64_REG_X0};
    case Isa::mips: return {UC_ARCH_MIPS, UC_MODE_MIPS32 | order, UC_CPU_MIPS32_4KC, UC_MIPS_REG_PC, UC_MIPS_REG_0};
    case Isa::powerpc:
      return {UC_ARCH_PPC, UC_MODE_PPC32 | UC_MODE_BIG_ENDIAN, UC_CPU_PPC32_750_V2_0, UC_PPC_REG_PC, UC_PPC_REG_0};
    case Isa::coldfire: return {UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, UC_CPU_M68K_CFV4E, UC_M68K_REG_PC, UC_M68K_REG_D0};
    default: return {UC_ARCH_ARM, order, UC_CPU_ARM_TI925T, UC_ARM_REG_PC, UC_ARM_REG_R0};  // An ARMv4T core.
  }
}

// Unicorn's id of a numbered register such as "r3"; 0 for the others.
int register_id(const Model& model, const std::string& name) {
  // Id 0 makes both copying loops skip the name. Any other name must be a letter and a number, or
  // std::stoi throws. "r3" on ARM becomes UC_ARM_REG_R0 + 3, which relies on consecutive ids.
  if (name == "pc" || name == "cpsr") return 0;
  return (name[0] == 'a' ? UC_M68K_REG_A0 : model.first_register) + std::stoi(name.substr(1));
}

}  // namespace

RunResult run_in_unicorn(Machine& machine, std::span<const uint64_t> breakpoints) {
  const Model model = model_of(machine);
  uc_engine* uc = nullptr;
  if (uc_open(model.architecture, static_cast<uc_mode>(model.mode), &uc) != UC_ERR_OK) return RunResult::faulted;
  const std::unique_ptr<uc_engine, decltype(&uc_close)> owner(uc, uc_close);

  uc_ctl_set_cpu_model(uc, model.cpu);
  uc_ctl_exits_enable(uc);
  // With exits enabled, these addresses replace the single end address of uc_emu_start, which is
  // why that is passed as 0.
  uc_ctl_set_exits(uc, breakpoints.data(), breakpoints.size());
  for (Machine::Region& region : machine.regions) {
    // Unicorn uses the vector's own storage, so it must not be resized during the run. Base and
    // size must be multiples of 4 KiB.
    uc_mem_map_ptr(uc, region.base, region.bytes.size(), UC_PROT_ALL, region.bytes.data());
  }
  for (auto& [name, value] : machine.registers) {
    if (const int id = register_id(model, name)) uc_reg_write(uc, id, &value);
  }

  uint64_t& pc = machine.registers["pc"];
  const bool thumb = machine.isa == Isa::arm7 && (machine.registers["cpsr"] & kThumbState);
  // Bit 0 of the start address selects Thumb: 0x20000000 is passed as 0x20000001.
  if (uc_emu_start(uc, thumb ? pc | 1 : pc, 0, 0, Machine::kInstructionLimit) != UC_ERR_OK) return RunResult::faulted;

  for (auto& [name, value] : machine.registers) {
    if (const int id = register_id(model, name)) uc_reg_read(uc, id, &value);
  }
  uc_reg_read(uc, model.pc, &pc);
  // Running out of instructions is no error to Unicorn, so the final pc has to tell the two
  // endings apart.
  return std::ranges::count(breakpoints, pc) != 0 ? RunResult::reached : RunResult::stalled;
}

}  // namespace sim
