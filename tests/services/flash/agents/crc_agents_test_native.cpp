#include <algorithm>

#include <gtest/gtest.h>

#include "services/flash/agents/agent_images.h"
#include "sim/board/board.h"
#include "sim/processors/bare_target.h"
#include "tests/services/flash/agents/agent_support.h"

namespace {

using sim::BareTarget;
using sim::Isa;

constexpr uint32_t kAgent = 0x20000104;
constexpr uint32_t kTable = 0x20000200;
constexpr uint32_t kOnes = 0xFFFFFFFF;
constexpr uint32_t kSupervisorThumb = 0x33;

constexpr uint32_t shift_out_byte(uint32_t crc) {
  for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  return crc;
}

constexpr uint32_t bitwise_crc(const auto& bytes) {
  uint32_t crc = kOnes;
  for (const uint8_t byte : bytes) crc = shift_out_byte(crc ^ byte);
  return ~crc;
}
static_assert(bitwise_crc(std::string_view("test string\n")) == 0x3472F499);

struct CrcAgent {
  Image image;
  uint32_t length = 0;
  Isa isa = Isa::arm7;
  bool big_endian = false;
  uint32_t unit = 0;
};

const CrcAgent kAgents[] = {
    {kArmCrcAgent, 38, Isa::arm7, false, 2},
    {kArmCrcAgentBigEndian, 38, Isa::arm7, true, 2},
    {kArmByteCrcAgent, 22, Isa::arm7, false, 1},
    {kArmByteCrcAgent, 22, Isa::arm7, true, 1},
    {kAArch64CrcAgent, 60, Isa::aarch64, false, 1},
    {kMipsCrcAgent, 144, Isa::mips, false, 4},
    {kMipsCrcAgentBigEndian, 144, Isa::mips, true, 4},
    {kPowerPcCrcAgent, 120, Isa::powerpc, false, 4},
    {kPowerPcCrcAgentBigEndian, 120, Isa::powerpc, true, 4},
    {kColdFireCrcAgent, 44, Isa::coldfire, true, 2},
    {kBlackfinCrcAgent, 52, Isa::blackfin, false, 2},
    {kBlackfinCrcAgentBigEndian, 52, Isa::blackfin, true, 2},
};

// The first register is the one that holds the result.
std::vector<RegisterValue> registers_for(Isa isa, uint32_t start, uint32_t size) {
  const uint32_t end = start + size;
  switch (isa) {
    case Isa::arm7:
      return {{"r3", kOnes}, {"r0", kTable}, {"r1", start}, {"r2", end}, {"r6", 0xFF}, {"CPSR", kSupervisorThumb}};
    case Isa::aarch64: return {{"r0", start}, {"r1", size}, {"r2", kTable}};
    case Isa::coldfire: return {{"d0", kOnes}, {"d3", 0xFF}, {"a0", kTable}, {"a1", start}, {"a2", end}};
    case Isa::blackfin: return {{"R3", kOnes}, {"P1", kTable}, {"P0", start}, {"P3", size / 2}, {"P5", kAgent}};
    default: return {{"r3", kOnes}, {"r1", kTable}, {"r4", start}, {"r5", end - 4}};
  }
}

uint32_t crc_on(sim::Target& target, const CrcAgent& agent, uint32_t start, uint32_t size) {
  for (uint32_t i = 0; i < 256; ++i) target.write(kTable + 4 * i, 32, shift_out_byte(i));
  const std::vector<RegisterValue> registers = registers_for(agent.isa, start, size);
  EXPECT_EQ(run_image(target, agent.image, kAgent, registers), sim::RunResult::reached);
  return ~target.readRegister(registers.front().name).value();
}

TEST(CrcAgents, AgreeWithTheBitwiseCrcInEachByteOrder) {
  for (const CrcAgent& agent : kAgents) {
    SCOPED_TRACE(&agent - kAgents);
    EXPECT_EQ(agent.image.length(), agent.length);
    for (const uint32_t size : {agent.unit, 2052 + agent.unit}) {
      const uint32_t start = 0x08000100 + agent.unit;
      BareTarget target(agent.isa, agent.big_endian);
      target.load(start, noise(size));
      EXPECT_EQ(crc_on(target, agent, start, size), bitwise_crc(noise(size))) << size;
    }
  }
}

TEST(CrcAgents, ReachTheEndOfABlockAtTheMiddleOrTheTopOfMemory) {
  constexpr uint32_t kSize = 64;
  for (const CrcAgent& agent : kAgents) {
    if (agent.isa == Isa::mips) continue;  // The top of its memory is reachable only through the TLB.
    for (const uint32_t end : {0x80000000U, 0U}) {
      SCOPED_TRACE(testing::Message() << &agent - kAgents << " up to " << end);
      BareTarget target(agent.isa, agent.big_endian, end - BareTarget::kRomBytes);
      target.load(end - kSize, noise(kSize));
      EXPECT_EQ(crc_on(target, agent, end - kSize, kSize), bitwise_crc(noise(kSize)));
    }
  }
}

TEST(CrcAgents, ArmTakesAtMostEightInstructionsAByteOnEveryCortexM) {
  constexpr uint32_t kSize = 16384;
  for (const char* part : {"STM32F030C8", "STM32F101CB", "STM32F407VG", "STM32H750IB"}) {
    SCOPED_TRACE(part);
    sim::Board board(part);
    board.fill(1);
    EXPECT_EQ(crc_on(board, kAgents[0], sim::kFlashBase, kSize), bitwise_crc(board.cells(sim::kFlashBase, kSize)));
    EXPECT_LE(board.instructionCount(), 8 * kSize);
  }
}

}  // namespace
