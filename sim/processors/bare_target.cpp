#include "sim/processors/bare_target.h"

#include <cctype>

namespace sim {
namespace {

constexpr uint64_t kLeftOver = 0xDEADBEEF;  // In every register that nobody has set.
constexpr uint64_t kArmUserMode = 0x10;

struct Description {
  const char* cpu_string = "";
  int instruction_bits = 0;
  const char* register_letters = "";
  int registers_per_letter = 0;
};

Description describe(Isa isa) {
  switch (isa) {
    case Isa::arm7: return {"ARM7TDMI-S", 16, "r", 13};
    case Isa::aarch64: return {"id3201", 32, "r", 29};
    case Isa::mips: return {"mips32", 32, "r", 32};
    case Isa::powerpc: return {"PowerPC", 32, "r", 32};
    case Isa::coldfire: return {"coldfire", 16, "da", 8};
    case Isa::blackfin: return {"blackfin", 16, "rp", 8};
  }
  return {};
}

std::string lower_case(std::string_view name) {
  std::string lower(name);
  for (char& letter : lower) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return lower;
}

}  // namespace

BareTarget::BareTarget(Isa isa, bool big_endian, uint32_t rom) : cpu_string_(describe(isa).cpu_string) {
  machine_.isa = isa;
  machine_.big_endian = big_endian;
  machine_.regions = {{kRam, std::vector<uint8_t>(kRamBytes)}, {rom, std::vector<uint8_t>(kRomBytes)}};

  const Description description = describe(isa);
  for (const char letter : std::string_view(description.register_letters)) {
    for (int i = 0; i < description.registers_per_letter; ++i)
      machine_.registers[letter + std::to_string(i)] = kLeftOver;
  }
  machine_.registers["pc"] = 0;
  if (isa == Isa::mips) machine_.registers["r0"] = 0;
  if (isa == Isa::arm7) machine_.registers["cpsr"] = kArmUserMode;
}

void BareTarget::load(uint32_t address, std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes) machine_.write(address++, 1, byte);
}

std::optional<uint64_t> BareTarget::read(uint64_t address, int bits) { return machine_.read(address, bits / 8); }

bool BareTarget::write(uint64_t address, int bits, uint64_t value) { return machine_.write(address, bits / 8, value); }

std::optional<uint64_t> BareTarget::readRegister(std::string_view name) {
  const auto found = machine_.registers.find(lower_case(name));
  if (found == machine_.registers.end()) return std::nullopt;
  return found->second;
}

bool BareTarget::writeRegister(std::string_view name, uint64_t value) {
  if (!readRegister(name)) return false;
  machine_.registers[lower_case(name)] = machine_.isa == Isa::aarch64 ? value : static_cast<uint32_t>(value);
  return true;
}

std::optional<int> BareTarget::setBreakpoint(uint64_t address, int bits) {
  if (bits != describe(machine_.isa).instruction_bits || !read(address, bits)) return std::nullopt;
  breakpoints_[next_breakpoint_] = address;
  return next_breakpoint_++;
}

RunResult BareTarget::run(uint64_t start) {
  std::vector<uint64_t> stops;
  stops.reserve(breakpoints_.size());
  for (const auto& [id, address] : breakpoints_) stops.push_back(address);

  machine_.registers["pc"] = start;
  const RunResult result = (machine_.isa == Isa::blackfin ? interpret_blackfin : run_in_unicorn)(machine_, stops);
  if (result == RunResult::faulted) machine_.registers["pc"] = 0;
  return result;
}

}  // namespace sim
