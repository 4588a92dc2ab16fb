#include "services/flash/agents/block_crc.h"

#include <algorithm>
#include <array>
#include <vector>

#include "services/flash/agents/agent_images.h"
#include "services/flash/agents/cpu_family.h"
#include "services/flash/agents/run_agent.h"
#include "services/flash/error_record.h"
#include "shared/indgen/checksum.h"

namespace {

constexpr uint32_t kCrcStart = 0xFFFFFFFF;
constexpr uint32_t kHostPieceBytes = 8192;

// Up to this size, reading the block is quicker than downloading an agent and its table.
constexpr uint32_t kLargestHostBlock = 2048;

constexpr std::array<uint32_t, 256> kCrcTable = [] {
  constexpr uint32_t kPolynomial = 0xEDB88320;
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? kPolynomial : 0);
    table[byte] = crc;
  }
  return table;
}();

// Where the table and the block lie in the target's memory.
struct CrcJob {
  uint64_t table = 0;
  uint64_t start = 0;
  uint32_t size = 0;
};

using Registers = std::array<AgentReg, 5>;

constexpr Registers word_agent_registers(const CrcJob& job) {
  return {{{"r1", job.table, kAddress},
           {"r3", kCrcStart, kValue},
           {"r4", job.start, kAddress},
           {"r5", job.start + job.size - 4, kAddress}}};
}

constexpr Registers coldfire_registers(const CrcJob& job) {
  return {{{"d0", kCrcStart, kValue},
           {"d3", 0xFF, kValue},
           {"a0", job.table, kAddress},
           {"a1", job.start, kAddress},
           {"a2", job.start + job.size, kAddress}}};
}

constexpr Registers arm_registers(const CrcJob& job) {
  return {{{"r0", job.table, kAddress},
           {"r1", job.start, kAddress},
           {"r2", job.start + job.size, kAddress},
           {"r3", kCrcStart, kValue},
           {"r6", 0xFF, kValue}}};
}

constexpr Registers blackfin_registers(const CrcJob& job) {
  return {{{"P1", job.table, kAddress},
           {"P0", job.start, kAddress},
           {"P3", job.size / 2, kValue},
           {"R3", kCrcStart, kValue}}};
}

constexpr Registers aarch64_registers(const CrcJob& job) {
  return {{{"r0", job.start, kAddress}, {"r1", job.size, kAddress}, {"r2", job.table, kAddress}}};
}

struct CrcAgent {
  AgentCode little_endian;
  AgentCode big_endian;
  uint32_t load_bytes = 0;  // The block's size must be a multiple of this.
  Registers (*registers)(const CrcJob&) = nullptr;
  const char* result = nullptr;
};

constexpr CrcAgent kMips{kMipsCrcAgent, kMipsCrcAgentBigEndian, 4, word_agent_registers, "r3"};
constexpr CrcAgent kPowerPc{kPowerPcCrcAgent, kPowerPcCrcAgentBigEndian, 4, word_agent_registers, "r3"};
constexpr CrcAgent kColdFire{kColdFireCrcAgent, kColdFireCrcAgent, 2, coldfire_registers, "d0"};
constexpr CrcAgent kArm{kArmCrcAgent, kArmCrcAgentBigEndian, 2, arm_registers, "r3"};
constexpr CrcAgent kArmByte{kArmByteCrcAgent, kArmByteCrcAgent, 1, arm_registers, "r3"};
constexpr CrcAgent kBlackfin{kBlackfinCrcAgent, kBlackfinCrcAgentBigEndian, 2, blackfin_registers, "R3"};
constexpr CrcAgent kAArch64{kAArch64CrcAgent, kAArch64CrcAgent, 1, aarch64_registers, "r0"};

const CrcAgent* find_agent(uint64_t ti, uint64_t bi) {
  const Cpu cpu = Cpu::of(ti);
  switch (cpu.family) {
    case CpuFamily::kMips:
    case CpuFamily::kMipsVariant: return &kMips;
    case CpuFamily::kPowerPc: return &kPowerPc;
    case CpuFamily::kColdFire: return &kColdFire;
    case CpuFamily::kArm: return cpu.core == CpuCore::kByteBus && get_device_bits(bi) == 8 ? &kArmByte : &kArm;
    case CpuFamily::kBlackfin: return &kBlackfin;
    case CpuFamily::kAArch64: return &kAArch64;
    default: return nullptr;
  }
}

bool can_set_breakpoint(uint64_t ti, uint64_t address, uint8_t bits) {
  FlashError err;
  const uint32_t breakpoint = target_set_bp(ti, address, bits, &err);
  if (err.code != 0) return false;
  target_clear_bp(ti, static_cast<int32_t>(breakpoint));
  return true;
}

}  // namespace

uint32_t host_block_crc(uint64_t bi, int32_t block, FlashError* err) {
  ErrorRecord error(err);
  const uint64_t ti = get_ti(bi);
  const uint32_t size = f2_block_size(bi, block);
  const uint64_t address = f2_block_address(bi, block);

  std::vector<uint8_t> piece;
  uint32_t crc = kCrcStart;
  for (uint32_t done = 0; done < size; done += piece.size()) {
    piece.assign(std::min(size - done, kHostPieceBytes), 0);
    target_readarray8(ti, address + done, piece.data(), static_cast<int32_t>(piece.size()), error.get());
    if (!error.ok()) return crc;
    crc = gen_crc32_update(piece.data(), piece.size(), crc);
  }
  return ~crc;
}

uint32_t agent_block_crc(uint64_t bi, int32_t block, FlashError* err) {
  const uint64_t ti = get_ti(bi);
  const CrcAgent* agent = find_agent(ti, bi);
  const uint32_t size = f2_block_size(bi, block);
  if (!agent || size <= kLargestHostBlock || size % agent->load_bytes != 0) return host_block_crc(bi, block, err);

  const AgentCode& code = is_big_endian(ti) ? agent->big_endian : agent->little_endian;
  const uint64_t base = get_agent_start_addr(ti);
  const uint64_t table = (base + code.bytes + 3) / 4 * 4;
  const auto ram_needed = static_cast<int32_t>(table - base + sizeof(kCrcTable));
  if (get_target_ram_bytes(ti) < ram_needed || !can_set_breakpoint(ti, base, code.instruction_bits)) {
    return host_block_crc(bi, block, err);
  }

  ErrorRecord error(err);
  target_writearray32(ti, table, kCrcTable.data(), kCrcTable.size(), false, true, error.get());
  if (!error.ok()) return 0;
  if (!run_agent(ti, code, agent->registers({table, f2_block_address(bi, block), size}), nullptr, error.get()))
    return 0;
  return ~static_cast<uint32_t>(target_regread(ti, agent->result, error.get()));
}
