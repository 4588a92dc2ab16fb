#include "services/flash/agents/run_agent.h"

#include <algorithm>
#include <array>
#include <optional>

#include "services/flash/agents/cpu_family.h"
#include "services/flash/error_record.h"
#include "shared/owners/scope_exit.h"

namespace {

constexpr int32_t kDefaultTimeoutMs = 20000;

constexpr uint64_t kCpsrMode = 0x1F;
constexpr uint64_t kCpsrSupervisorInThumb = 0x33;
constexpr uint64_t kEpsrThumb = 0x1000000;

// In its RAM, a Cortex-M3 may be found a little beyond its breakpoint.
constexpr uint64_t kCortexRamBase = 0x20000000;
constexpr uint64_t kCortexM3Overshoot = 16;

constexpr std::array kArmFaultRegisters = {
    "sctlr", "cpsr", "spsr_fiq", "spsr_svc", "spsr_abt", "spsr_irq", "spsr_und", "dfsr",     "dfar",    "ifsr",
    "ifar",  "dfsr", "dfar",     "adfsr",    "aifsr",    "control",  "ipsr",     "epsr",     "cfsr",    "mmfsr",
    "mmar",  "bfsr", "bfar",     "ufsr",     "hfsr",     "afsr",     "vtor",     "rcm_srs0", "rcm_srs1"};
constexpr std::array kPowerPcFaultRegisters = {"msr",  "esr",  "srr0", "srr1", "csrr0", "csrr1",
                                               "ivpr", "dear", "dbsr", "tsr",  "mcsr",  "mcar"};

bool needs_epsr(Cpu cpu) { return cpu.core == CpuCore::kCortexM3 || cpu.core == CpuCore::kCortexM4; }

bool is_switched_through_cpsr(Cpu cpu) {
  return cpu.family == CpuFamily::kArm && !needs_epsr(cpu) && cpu.core != CpuCore::kCortexM0;
}

// One run of an agent, from its download to the verdict.
class Launch {
 public:
  Launch(uint64_t ti, AgentRun& run, uint8_t instruction_bits, ErrorRecord& error)
      : ti_(ti),
        run_(run),
        bits_(instruction_bits),
        error_(error),
        base_(run.addr_given ? run.start_addr : get_agent_start_addr(ti)),
        finish_(base_ + run.agent_size - instruction_bits / 8),
        cpu_(Cpu::of(ti)) {}

  bool download(const void* code) {
    if (bits_ == 16) {
      target_writearray16(ti_, base_, static_cast<const uint16_t*>(code), run_.agent_size / 2, true, true,
                          error_.get());
    } else {
      target_writearray32(ti_, base_, static_cast<const uint32_t*>(code), run_.agent_size / 4, true, true,
                          error_.get());
    }
    return error_.ok();
  }

  bool runToBreakpoint(std::span<const AgentReg> registers) {
    const uint32_t breakpoint = target_set_bp(ti_, finish_, bits_, error_.get());
    if (!error_.ok()) return false;
    ScopeExit clear([&] { target_clear_bp(ti_, static_cast<int32_t>(breakpoint)); });
    if (!is_switched_through_cpsr(cpu_)) return loadAndRun(registers);

    const uint64_t cpsr = target_regread(ti_, "CPSR", error_.get());
    if (!error_.ok()) return false;
    ScopeExit restore([&] { target_regwrite(ti_, "CPSR", cpsr, kValue, nullptr); });
    target_regwrite(ti_, "CPSR", (cpsr & ~kCpsrMode) | kCpsrSupervisorInThumb, kValue, error_.get());
    return loadAndRun(registers);
  }

  bool checkWhereItStopped(const char* flash_register) {
    const uint64_t pc = target_regread(ti_, "pc", error_.get());
    if (!error_.ok()) return false;
    if (reachedEnd(pc)) return true;

    if (low_half(pc) < low_half(run_.start_addr) || low_half(pc) >= low_half(finish_)) {
      return error_.fail(kFailed, "The target agent encountered a hardware exception");
    }
    if (!flash_register) return error_.fail(kFailed, "The target agent stalled");
    return error_.fail(kFailed, "The target agent stalled at flash address 0x%.8x",
                       low_half(target_regread(ti_, flash_register, nullptr)));
  }

 private:
  static uint32_t low_half(uint64_t address) { return static_cast<uint32_t>(address); }

  bool loadAndRun(std::span<const AgentReg> registers) {
    for (const AgentReg& reg : registers.first(std::min(registers.size(), kMaxAgentRegs))) {
      if (reg.name[0] == '\0') break;
      target_regwrite(ti_, reg.name, reg.value, reg.is_addr, error_.get());
    }
    if (!error_.ok()) return false;

    if (!run_.addr_given) {
      run_.start_addr = base_;
      run_.finish_addr = finish_;
    }
    if (run_.timeout_ms == 0) run_.timeout_ms = kDefaultTimeoutMs;
    if (cpu_.family == CpuFamily::kBlackfin) target_regwrite(ti_, "P5", run_.start_addr, kAddress, error_.get());
    if (needs_epsr(cpu_)) target_regwrite(ti_, "EPSR", kEpsrThumb, kValue, error_.get());

    if (error_.ok()) target_run(ti_, run_, error_.get());
    return error_.ok();
  }

  bool reachedEnd(uint64_t pc) const {
    if (low_half(pc) == low_half(finish_)) return true;
    return cpu_.core == CpuCore::kCortexM3 && pc >= kCortexRamBase && pc - finish_ < kCortexM3Overshoot;
  }

  const uint64_t ti_;
  AgentRun& run_;
  const uint8_t bits_;
  ErrorRecord& error_;
  const uint64_t base_;
  const uint64_t finish_;
  const Cpu cpu_;
};

}  // namespace

bool run_agent(uint64_t ti, const void* code, AgentRun* run, uint8_t instruction_bits,
               std::span<const AgentReg> registers, const char* flash_register, FlashError* err) {
  ErrorRecord error(err);
  Launch launch(ti, *run, instruction_bits, error);
  if (instruction_bits == 0) return error.fail(kBadRequest, "Assertion failure: instruction_bits == 0 in run_agent");
  if (!launch.download(code) || !launch.runToBreakpoint(registers)) return false;
  if (launch.checkWhereItStopped(flash_register)) return true;
  read_fault_registers(ti);
  return false;
}

bool run_agent(uint64_t ti, const AgentCode& code, std::span<const AgentReg> registers, const char* flash_register,
               FlashError* err) {
  AgentRun run{.agent_size = code.bytes, .safe_length = code.bytes};
  return run_agent(ti, code.words, &run, code.instruction_bits, registers, flash_register, err);
}

void read_fault_registers(uint64_t ti) {
  std::span<const char* const> names;
  switch (Cpu::of(ti).family) {
    case CpuFamily::kArm: names = kArmFaultRegisters; break;
    case CpuFamily::kPowerPc:
    case CpuFamily::kPowerPcVle: names = kPowerPcFaultRegisters; break;
    default: break;
  }
  for (const char* name : names) target_regread(ti, name, nullptr);
}
