// Unicorn has no Blackfin. This interprets the few 16-bit instructions that a CRC needs, and faults on all others.
#include <algorithm>
#include <array>

#include "sim/processors/machine.h"

namespace sim {
namespace {

// The constructor copies the machine's registers into arrays, and step() works on those copies.
// They return to the machine only through writeBack(), so a run that faults leaves the machine's
// registers with the values it began with. Looking up a register that the map lacks adds it as 0.
class Blackfin {
 public:
  explicit Blackfin(Machine& machine) : machine_(machine), pc_(machine.registers["pc"]) {
    for (size_t i = 0; i < r_.size(); ++i) {
      r_[i] = named('r', i);
      p_[i] = named('p', i);
    }
  }

  void writeBack() {
    machine_.registers["pc"] = pc_;
    for (size_t i = 0; i < r_.size(); ++i) {
      named('r', i) = r_[i];
      named('p', i) = p_[i];
    }
  }

  uint32_t pc() const { return pc_; }

  // False is an exception.
  bool step() {
    const std::optional<uint64_t> instruction = machine_.read(pc_, 2);
    if (!instruction || !execute(*instruction)) return false;
    // This is the end of a hardware loop. The order of the tests matters: the count drops only at
    // the bottom address, and a count of 0 is not decremented, so it cannot wrap. With LC0 = 3 the
    // count goes 3, 2, 1, 0: two jumps to the top, then on past the bottom, so the body runs three
    // times.
    const bool repeat = pc_ == loop_[kBottom] && loop_[kCount] != 0 && --loop_[kCount] != 0;
    pc_ = repeat ? loop_[kTop] : pc_ + 2;
    return true;
  }

 private:
  // The values are indices into loop_ and also the register numbers within group 6 of a move, so
  // their order is fixed.
  enum LoopRegister { kCount, kTop, kBottom };  // LC0, LT0 and LB0
  enum Group { kData = 0, kPointer = 1, kLoop = 6 };

  uint64_t& named(char letter, size_t number) { return machine_.registers[letter + std::to_string(number)]; }

  bool execute(uint32_t op) {
    const uint32_t low = op & 7;
    const uint32_t middle = (op >> 3) & 7;
    const uint32_t high = (op >> 6) & 7;
    if (op == 0) return true;                                                            // NOP
    // Destination group, source group, destination number and source number take three bits each,
    // from bit 11 down. 0x3C01 has 6, 0, 0 and 1, and so copies R1 to LC0.
    if ((op & 0xF000) == 0x3000) return move(at((op >> 9) & 7, middle), at(high, low));  // any = any
    if ((op & 0xFFC0) == 0x4340) return set(r_[low], r_[middle] & 0xFF);                 // R = R.B (Z)
    if ((op & 0xFF00) == 0x4E00) return set(r_[low], r_[low] >> ((op >> 3) & 31));       // R >>= n
    if ((op & 0xFE00) == 0x5800) return set(r_[high], r_[low] ^ r_[middle]);             // R = R ^ R
    if ((op & 0xFE00) == 0x5E00) return set(p_[high], p_[low] + (p_[middle] << 2));      // P = P + (P << 2)
    if ((op & 0xFE00) == 0x6C00) return set(p_[low], p_[low] + ((op >> 3) & 63));        // P += n, not negative
    if ((op & 0xFFC0) == 0x9100) return load(r_[low], p_[middle], 4);                    // R = [P]
    if ((op & 0xFFC0) == 0x9400) {                                                       // R = W[P++] (Z)
      // The pointer advances only after a successful load.
      return load(r_[low], p_[middle], 2) && set(p_[middle], p_[middle] + 2);
    }
    return false;
  }

  uint32_t* at(uint32_t group, uint32_t number) {
    if (group == kData) return &r_[number];
    if (group == kPointer) return &p_[number];
    // A null pointer makes move() return false, which ends the run as a fault.
    return group == kLoop && number < loop_.size() ? &loop_[number] : nullptr;
  }

  static bool set(uint32_t& to, uint32_t value) {
    to = value;
    return true;
  }

  static bool move(uint32_t* to, const uint32_t* from) { return to && from && set(*to, *from); }

  bool load(uint32_t& to, uint32_t address, int size) {
    const std::optional<uint64_t> value = machine_.read(address, size);
    return value && set(to, *value);
  }

  Machine& machine_;
  uint32_t pc_ = 0;
  std::array<uint32_t, 8> r_{};
  std::array<uint32_t, 8> p_{};
  std::array<uint32_t, 3> loop_{};
};

}  // namespace

RunResult interpret_blackfin(Machine& machine, std::span<const uint64_t> breakpoints) {
  Blackfin cpu(machine);
  const auto at_breakpoint = [&] { return std::ranges::count(breakpoints, cpu.pc()) != 0; };
  // The check comes before the step, so the instruction at a breakpoint is not executed, and a
  // start on a breakpoint returns at once.
  for (size_t count = 0; count < Machine::kInstructionLimit && !at_breakpoint(); ++count) {
    if (!cpu.step()) return RunResult::faulted;
  }
  cpu.writeBack();
  return at_breakpoint() ? RunResult::reached : RunResult::stalled;
}

}  // namespace sim
