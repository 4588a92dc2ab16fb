/*
 * Runs short pieces of Thumb code in the board's RAM and checks whether each one reaches its end,
 * faults or stalls. The helper loads the code, sets r1 as the address operand and stops at a
 * breakpoint just behind the last half-word, so the code needs no ending of its own.
 */
#include <gtest/gtest.h>

#include "sim/board/board.h"

namespace {

using sim::RunResult;

constexpr const char* kM0 = "STM32F030C8";
constexpr const char* kM3 = "STM32F101C8";

RunResult run(sim::Board& board, const std::vector<uint16_t>& code, uint32_t r1 = 0) {
  uint32_t address = sim::kRamBase;
  for (const uint16_t word : code) {
    board.write(address, 16, word);
    address += 2;
  }
  board.writeRegister("r1", r1);
  // After the loop `address` is the first one past the code: two half-words put the breakpoint at
  // kRamBase + 4.
  const int breakpoint = board.setBreakpoint(address, 16).value();
  const RunResult result = board.run(sim::kRamBase);
  board.clearBreakpoint(breakpoint);
  return result;
}

TEST(CortexM, FaultsOnWhatItsCoreCannotDo) {
  const std::vector<uint16_t> thumb2{0xF014, 0x0F04};  // tst r4, #4
  const std::vector<uint16_t> load{0x6808};            // ldr r0, [r1]
  const std::vector<uint16_t> store{0x8008};           // strh r0, [r1]
  const struct {
    const char* what;
    const char* part;
    std::vector<uint16_t> code;
    uint32_t r1;
    RunResult result;
  } cases[] = {
      {"Thumb-2", kM3, thumb2, 0, RunResult::reached},
      {"Thumb-2", kM0, thumb2, 0, RunResult::faulted},
      {"an unaligned word", kM3, load, sim::kRamBase + 0x102, RunResult::reached},
      {"an unaligned word", kM0, load, sim::kRamBase + 0x102, RunResult::faulted},
      {"the last word of flash", kM3, load, 0x0800FFFC, RunResult::reached},
      {"past flash", kM3, load, 0x08010000, RunResult::faulted},
      {"past RAM", kM3, load, sim::kRamBase + 10 * 1024, RunResult::faulted},
      {"a store to locked flash", kM3, store, sim::kFlashBase, RunResult::faulted},
      {"an endless loop", kM3, {0xE7FE}, 0, RunResult::stalled},
  };
  for (const auto& [what, part, code, r1, result] : cases) {
    sim::Board board(part);
    EXPECT_EQ(run(board, code, r1), result) << part << ": " << what;
    // The subtraction is unsigned, so a pc below RAM wraps to a huge number and fails the test
    // too. Code that did not fault stops 0 to 4 bytes in, while a fault must leave the pc
    // elsewhere.
    EXPECT_EQ(board.readRegister("pc").value() - sim::kRamBase <= 4, result != RunResult::faulted) << what;
  }
}

TEST(CortexM, RunsWhatWasDownloadedLastEvenAfterAFault) {
  // One board serves both rounds, so the second must run its own instruction, not the first
  // round's, and recover from the fault between them.
  sim::Board board(kM0);
  for (const uint16_t value : {1, 2}) {
    EXPECT_EQ(run(board, {static_cast<uint16_t>(0x2000 | value)}), RunResult::reached);  // movs r0, #value
    EXPECT_EQ(board.readRegister("R0"), value);
    EXPECT_EQ(run(board, {0xDE00}), RunResult::faulted);  // udf
  }
}

}  // namespace
