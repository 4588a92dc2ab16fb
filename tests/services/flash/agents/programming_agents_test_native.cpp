#include <algorithm>

#include <gtest/gtest.h>

#include "services/flash/agents/agent_images.h"
#include "sim/board/board.h"
#include "tests/services/flash/agents/agent_support.h"

namespace {

constexpr uint32_t kAgent = sim::kRamBase;
constexpr uint32_t kBuffer = kAgent + 122;  // Only 2-aligned, and as close as a host may put it.
constexpr uint32_t kFlash = sim::kFlashBase + 0x800;

struct ProgrammingAgent {
  const char* part = "";
  Image image;
  uint32_t length = 0;
  uint16_t last_instruction = 0;
  uint32_t unit = 0;
  uint32_t busy_bit = 0;
  uint32_t control = 0;
};

constexpr uint16_t kBranchToSelf = 0xE7FE;
constexpr uint16_t kBreakpoint = 0xBE00;

const ProgrammingAgent kAgents[] = {
    {"STM32F030C8", kHalfWordAgent, 32, kBranchToSelf, 2, 1, 1},
    {"STM32F205RB", kHalfWordBreakpointAgent, 32, kBreakpoint, 2, 0x10000, 0x101},
    {"STM32L431CB", kDoubleWordAgent, 36, kBreakpoint, 8, 0x10000, 1},
    {"STM32L011D3", kHalfPageAgent, 62, kBreakpoint, 64, 1, 0x408},
    {"STM32L100C6", kHalfPageAgent, 62, kBreakpoint, 128, 1, 0x408},
    {"STM32H7B0AB", kQuadWordAgent, 76, kBranchToSelf, 16},
    {"STM32H750IB", kFlashWordAgent, 74, kBranchToSelf, 32},
};

void unlock(sim::Board& board) {
  const auto write_keys = [&](uint32_t offset, uint32_t first, uint32_t second) {
    for (const uint32_t key : {first, second}) board.write(board.device().banks[0].registers + offset, 32, key);
  };
  if (board.device().variant != 4) return write_keys(board.device().variant == 3 ? 0x08 : 0x04, 0x45670123, 0xCDEF89AB);
  write_keys(0x0C, 0x89ABCDEF, 0x02030405);
  write_keys(0x10, 0x8C9DAEBF, 0x13141516);
}

sim::RunResult program(sim::Board& board, const ProgrammingAgent& agent, const std::vector<uint8_t>& data) {
  unlock(board);
  for (size_t i = 0; i < data.size(); ++i) board.write(kBuffer + i, 8, data[i]);

  std::vector<RegisterValue> registers{{"r0", board.device().banks[0].registers}, {"r1", kFlash}};
  if (board.device().variant == 5) {
    registers.insert(registers.end(), {{"r2", kBuffer}, {"r3", data.size()}, {"sp", kBuffer - 16}});
  } else {
    registers.insert(registers.end(),
                     {{"r2", agent.busy_bit}, {"r3", agent.control}, {"r5", kBuffer}, {"r8", kBuffer + data.size()}});
  }
  if (board.device().variant == 4) registers.push_back({"r4", agent.unit});
  return run_image(board, agent.image, kAgent, registers);
}

TEST(ProgrammingAgents, ProgramTheBufferAndNothingElse) {
  for (const ProgrammingAgent& agent : kAgents) {
    SCOPED_TRACE(agent.part);
    EXPECT_EQ(agent.image.length(), agent.length);
    EXPECT_EQ(agent.image.words.back(), agent.last_instruction);
    for (const uint32_t size : {agent.unit, 7 * agent.unit}) {
      sim::Board board(agent.part);
      board.conditions().program_polls = 3;
      std::vector<uint8_t> expected = board.contents();
      std::ranges::copy(noise(size), expected.begin() + board.offsetOf(kFlash));

      EXPECT_EQ(program(board, agent, noise(size)), sim::RunResult::reached);
      EXPECT_TRUE(board.contents() == expected);
      EXPECT_EQ(board.violations(), std::vector<std::string>{});
    }
  }
}

TEST(ProgrammingAgents, WaitForABusyControllerWithTheFlashAddressInR1) {
  for (const ProgrammingAgent& agent : kAgents) {
    SCOPED_TRACE(agent.part);
    sim::Board board(agent.part);
    board.conditions().hang_on_next_start = true;

    EXPECT_EQ(program(board, agent, noise(4 * agent.unit)), sim::RunResult::stalled);
    EXPECT_LT(board.readRegister("pc").value() - kAgent, agent.length - 2);
    EXPECT_EQ(board.readRegister("r1"), board.device().variant == 4 ? kFlash + agent.unit : kFlash);
  }
}

TEST(ProgrammingAgents, HalfWordAgentTakesThirteenInstructionsAHalfWord) {
  sim::Board board(kAgents[0].part);
  board.conditions().program_polls = 0;
  EXPECT_EQ(program(board, kAgents[0], noise(2 * 512)), sim::RunResult::reached);
  EXPECT_EQ(board.instructionCount(), 13 * 512);
}

}  // namespace
