/*
 * Runs code on a Unicorn engine that is created at the first run and then kept. The engine works
 * directly on the bus's RAM, while accesses to flash, EEPROM and controller registers come back
 * through callbacks to the bus. CortexM owns the register values between runs: it hands them to
 * the engine, which writes the results back. A run ends at a breakpoint address, at a breakpoint
 * exception, at a fault, or when a hook on each code block decides that nothing useful is
 * happening any more.
 */
#include "sim/board/cortex_m.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unicorn/unicorn.h>

namespace sim {
namespace {

// The order must match the Register enum, because the position of a name is the index into
// registers_.
constexpr std::string_view kRegisterNames[] = {"r0",  "r1",  "r2",  "r3", "r4", "r5", "r6",   "r7",      "r8",  "r9",
                                               "r10", "r11", "r12", "sp", "lr", "pc", "epsr", "primask", "cpsr"};
// Stops at the pc: the status registers and primask live only in registers_ and are not passed to
// the engine.
constexpr int kEngineRegisters[] = {UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,
                                    UC_ARM_REG_R4,  UC_ARM_REG_R5, UC_ARM_REG_R6,  UC_ARM_REG_R7,
                                    UC_ARM_REG_R8,  UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
                                    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR,  UC_ARM_REG_PC};

constexpr uint32_t kThumbState = bit(24);
constexpr uint32_t kLockupAddress = 0xFFFFFFFE;  // Where a core ends up whose vector table is erased.
constexpr uint32_t kBreakpointException = 7;

// Spans the largest flash in the device table, 2048 KiB, and the EEPROM addresses fall inside it
// too. The bus rejects the addresses in it that have no cells.
constexpr uint32_t kCellWindowBytes = 0x200000;
constexpr uint32_t kPageBytes = 0x1000;

// In instructions: since flash or EEPROM was last touched, and in all.
constexpr uint64_t kIdleLimit = 20'000;
constexpr uint64_t kRunLimit = 100'000'000;

std::optional<size_t> register_index(std::string_view name) {
  const auto* found = std::ranges::find_if(kRegisterNames, [&](std::string_view known) {
    // The sizes are compared first because a string_view need not end in a null, and so that "r1"
    // does not match "r10".
    return known.size() == name.size() && strncasecmp(known.data(), name.data(), name.size()) == 0;
  });
  if (found == std::end(kRegisterNames)) return std::nullopt;
  return found - std::begin(kRegisterNames);
}

int cpu_model(Core core) {
  switch (core) {
    case Core::m0: return UC_CPU_ARM_CORTEX_M0;
    case Core::m3: return UC_CPU_ARM_CORTEX_M3;
    case Core::m4: return UC_CPU_ARM_CORTEX_M4;
    default: return UC_CPU_ARM_CORTEX_M7;
  }
}

void check(uc_err error) {
  if (error == UC_ERR_OK) return;
  std::fprintf(stderr, "sim::CortexM: %s\n", uc_strerror(error));
  std::abort();
}

uint32_t count_instructions(std::span<const uint8_t> code) {
  constexpr uint8_t kFirstWidePrefix = 0xE8;
  uint32_t count = 0;
  // Instructions are little-endian halfwords, so the odd byte holds the top bits, and 0xE8 or more
  // there begins a 32-bit instruction. For 00 BF 00 F0 00 F8 the index goes 1, 3, 7, which counts
  // two instructions.
  for (size_t high_byte = 1; high_byte < code.size(); ++count) high_byte += code[high_byte] >= kFirstWidePrefix ? 4 : 2;
  return count;
}

}  // namespace

// Holds the Unicorn instance and the state of the current run. Unicorn keeps pointers to this
// object and to its two windows, so it must stay where it is and cannot be copied.
class CortexM::Engine {
 public:
  // Mappings need page alignment, so registers at 0x40023C00 are reached through a window at
  // 0x40023000. The bus sorts out which addresses in the page are registers.
  Engine(Core core, Bus& bus)
      : bus_(bus), cells_{this, kFlashBase}, controller_{this, bus.registerBase() & ~(kPageBytes - 1)} {
    // UC_MODE_MCLASS would override the model, and let an M0 run Thumb-2.
    check(uc_open(UC_ARCH_ARM, UC_MODE_THUMB, &uc_));
    check(uc_ctl_set_cpu_model(uc_, cpu_model(core)));
    // Lets a run end at any of several addresses, and makes Unicorn ignore the single end address
    // given to uc_emu_start.
    check(uc_ctl_exits_enable(uc_));
    check(uc_mem_map_ptr(uc_, kRamBase, bus.ram().size(), UC_PROT_ALL, bus.ram().data()));
    check(uc_mmio_map(uc_, cells_.base, kCellWindowBytes, onRead, &cells_, onWrite, &cells_));
    check(uc_mmio_map(uc_, controller_.base, kPageBytes, onRead, &controller_, onWrite, &controller_));
    uc_hook hook = 0;
    check(uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(onBlock), this, 1, 0));
    check(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(onException), this, 1, 0));
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { uc_close(uc_); }

  // Runs from the pc in `registers`, and leaves the outcome there.
  RunResult run(std::span<uint32_t> registers, std::span<const uint64_t> breakpoints) {
    // The probe writes RAM behind Unicorn's back, so what that has translated may be stale.
    check(uc_ctl_remove_cache(uc_, uint64_t{kRamBase}, uint64_t{kRamBase + bus_.ram().size()}));
    check(uc_ctl_set_exits(uc_, breakpoints.data(), breakpoints.size()));
    // The pc is left out because uc_emu_start takes it as an argument, with bit 0 set to select
    // Thumb state.
    for (int i = 0; i < kPc; ++i) check(uc_reg_write(uc_, kEngineRegisters[i], &registers[i]));

    run_ = {};
    const uc_err error = uc_emu_start(uc_, registers[kPc] | 1, 0, 0, 0);
    for (int i = 0; i <= kPc; ++i) check(uc_reg_read(uc_, kEngineRegisters[i], &registers[i]));
    if (error != UC_ERR_OK) return RunResult::faulted;
    // The limit is noticed on entry to a block, so the run is reported as standing at that block's
    // start.
    if (run_.result == RunResult::stalled) registers[kPc] = run_.block.address;
    // Without a recorded result, the engine stopped by itself at one of the exits.
    return run_.result.value_or(RunResult::reached);
  }

  uint64_t instructionsOfLastRun() const { return run_.instructions; }

 private:
  // A range whose accesses go to the bus.
  struct Window {
    Engine* engine = nullptr;
    uint32_t base = 0;
  };

  // A straight stretch of code.
  struct CodeBlock {
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t instructions = 0;
  };

  struct Run {
    std::optional<RunResult> result;
    CodeBlock block;
    uint64_t instructions = 0;
    uint64_t cell_accesses = 0;
    uint64_t last_progress = 0;
  };

  void stop(RunResult result) {
    // The first outcome wins, since further callbacks may arrive before the engine really stops.
    if (!run_.result) run_.result = result;
    uc_emu_stop(uc_);
  }

  static uint64_t onRead(uc_engine*, uint64_t offset, unsigned size, void* context) {
    // Unicorn passes an offset into the window, so the base is added to get the address the bus
    // expects.
    const auto& [engine, base] = *static_cast<Window*>(context);
    const std::optional<uint32_t> value = engine->bus_.read(base + offset, size);
    if (!value) engine->stop(RunResult::faulted);
    return value.value_or(0);
  }

  static void onWrite(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* context) {
    const auto& [engine, base] = *static_cast<Window*>(context);
    if (engine->run_.result) return;  // Unicorn may take a few more steps before it stops.
    if (!engine->bus_.write(base + offset, size, value)) engine->stop(RunResult::faulted);
  }

  static void onException(uc_engine*, uint32_t number, void* context) {
    static_cast<Engine*>(context)->stop(number == kBreakpointException ? RunResult::reached : RunResult::faulted);
  }

  // A hook for each block costs a fraction of one for each instruction.
  static void onBlock(uc_engine*, uint64_t address, uint32_t size, void* context) {
    static_cast<Engine*>(context)->enterBlock(address, size);
  }

  void enterBlock(uint32_t address, uint32_t size) {
    // A loop of a single block enters it again and again, and its instructions are then counted
    // only once.
    if (address != run_.block.address || size != run_.block.size) {
      run_.block = {address, size, count_instructions(bus_.readMemory(address, size))};
    }
    // The bus counts over its whole life but run_ starts at zero, so the first block of a run may
    // look like progress. That does no harm, as no instructions have been counted by then.
    if (run_.cell_accesses != bus_.cellAccesses()) {
      run_.cell_accesses = bus_.cellAccesses();
      run_.last_progress = run_.instructions;
    }
    // Polling a status register touches no cell, so waiting on a controller that stays busy ends
    // here. A loop of 4 instructions is stopped on its 5,002nd entry, when the count is 20,004.
    // The run limit catches code that keeps touching cells forever.
    if (run_.instructions - run_.last_progress > kIdleLimit || run_.instructions > kRunLimit) {
      return stop(RunResult::stalled);
    }
    // Counts the block in full on entry, even if a fault or breakpoint exception then cuts it
    // short.
    run_.instructions += run_.block.instructions;
  }

  Bus& bus_;
  Window cells_;
  Window controller_;
  uc_engine* uc_ = nullptr;
  Run run_;
};

CortexM::CortexM(Core core, Bus& bus) : core_(core), bus_(bus) {
  static_assert(std::size(kRegisterNames) == kRegisterCount);
  registers_[kEpsr] = kThumbState;
}

// Defined here because the unique_ptr needs the complete Engine type to destroy it.
CortexM::~CortexM() = default;

std::optional<uint32_t> CortexM::readRegister(std::string_view name) const {
  const std::optional<size_t> index = register_index(name);
  if (!index) return std::nullopt;
  return registers_[*index];
}

bool CortexM::writeRegister(std::string_view name, uint32_t value) {
  const std::optional<size_t> index = register_index(name);
  if (!index) return false;
  registers_[*index] = *index == kSp ? value & ~3U : value;  // The stack pointer has no low bits.
  return true;
}

RunResult CortexM::run(uint32_t start, std::span<const uint64_t> breakpoints) {
  RunResult result = RunResult::faulted;
  // These cores execute Thumb code only, so a cleared state bit is a fault before any instruction
  // runs, and the engine is not touched.
  if (registers_[kEpsr] & kThumbState) {
    if (!engine_) engine_ = std::make_unique<Engine>(core_, bus_);
    registers_[kPc] = start;
    result = engine_->run(registers_, breakpoints);
    instruction_count_ += engine_->instructionsOfLastRun();
  }
  // The pc of the faulting code is replaced, but the other registers keep what the engine left in
  // them.
  if (result == RunResult::faulted) registers_[kPc] = kLockupAddress;
  return result;
}

}  // namespace sim
