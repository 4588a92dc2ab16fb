/*
 * Programs blocks of simulated chips over both links and compares the outcome and the cells with
 * what was asked for. A test that writes usually brings a block to a known state with erase or
 * wipe first, then tells the rig through expectData, expectErased or acceptContents what the block
 * may now hold. Failures come from bad arguments, a doctored bank record or states set on the
 * board, such as protection or a stuck controller. Violations that a test provokes itself are
 * cleared from the board's list.
 */
#include <gtest/gtest.h>

#include "tests/services/flash/stm32/scenario.h"

namespace {

constexpr uint64_t kBuffer = 0x20000100;

SCENARIO_SUITE(Program);

TEST_P(Program, WritesExactlyTheBytesItWasGivenDespiteOldErrorFlags) {
  const struct {
    const char* part;
    uint32_t unit, old_flags;
  } cases[] = {{kF0, 2, 0x04},
               {kF4, 2, 0x80},
               {kL4, 8, 0x08},
               {kL0, 64, 0x100},
               {kL1, 128, 0x100},
               {kH7LargeSectors, 32, 1 << 18},
               {kH7SmallSectors, 32, 1 << 18}};
  for (const auto& test : cases) {
    CheckedRig rig(link(), test.part);
    EXPECT_EQ(rig.erase(1), kSuccess);
    rig.expectErased(1);
    // Raised after the erase, so that programming is what meets the old flags. The data is one
    // unit long and goes one unit into the block, so a write that is too wide or misplaced touches
    // cells that must stay erased.
    rig.board.raiseFlags(test.old_flags);

    const Bytes data = random_bytes(test.unit);
    EXPECT_EQ(rig.program(1, data, test.unit), kSuccess);
    rig.expectData(1, data, test.unit);
  }
}

TEST_P(Program, ABadOrEmptyRangeRunsNoAgent) {
  const struct {
    const char* part;
    int64_t length;
    uint32_t offset;
    sim::Outcome outcome;
  } cases[] = {
      {kF0, 3, 0, {4, "The flash program buffer is not a multiple of 16 bits"}},
      {kF4, 2, 1, {4, "The programming address is not aligned to 16 bits"}},
      {kL4, 20, 0, {4, "The flash program buffer is not a multiple of 64 bits"}},
      {kL1, 128, 64, {4, "The programming address is not aligned to 1024 bits"}},
      {kH7SmallSectors, 16, 16, {4, "The flash programming address is not aligned to the start of the buffer"}},
      {kH7SmallSectors, 16, 0, {4, "The flash program buffer is not a multiple of 256 bits"}},
      {kF0, -2, 0, {4, "The flash program buffer is not a multiple of 16 bits"}},
      {kH7SmallSectors, -32, 0, {4, "The flash program buffer is not a multiple of 256 bits"}},
      {kF0, 0, 0, kSuccess},
      {kL0, 0, 0, kSuccess},
      {kH7SmallSectors, 0, 0, kSuccess},
  };
  for (const auto& test : cases) {
    CheckedRig rig(link(), test.part);
    // The end is exclusive, so a negative length puts it before the start; that is refused even
    // when the length divides evenly, as -2 does by 2. The offset is judged before the length: 16
    // bytes at 16 with a 32-byte unit gives the alignment error, though both are wrong. An empty
    // range succeeds.
    EXPECT_EQ(rig.host.copyToFlash(rig.bank(), 0, kBuffer, kBuffer + test.length, sim::kFlashBase + test.offset),
              test.outcome);
    EXPECT_EQ(rig.host.count("target_run"), 0U);
  }
}

TEST_P(Program, APageSizeWithoutWholeHalfPagesIsRefused) {
  for (const uint32_t page_bytes : {0, 12, -128}) {
    CheckedRig rig(link(), kL0);
    // -128 is stored as 0xFFFFFF80, which divides by 64 and yet must be refused.
    rig.bank().arch_info.at(5) = page_bytes;
    EXPECT_EQ(rig.program(0, random_bytes(64)), (sim::Outcome{-1, "page_bytes invalid"}));
  }
}

TEST_P(Program, AProtectedBlockOrALockedControllerIsReportedAndTheNextTryWorks) {
  const Bytes data = random_bytes(128);
  for (const char* part : kOneChipPerAgent) {
    CheckedRig rig(link(), part);
    rig.wipe(1);
    rig.board.conditions().stay_locked = true;
    EXPECT_NE(rig.program(1, data).id, 0);
    rig.board.violations().clear();

    rig.board.conditions().stay_locked = false;
    rig.bank().setup = false;
    rig.board.protect(rig.bank().block(1).address);
    EXPECT_NE(rig.program(1, data).id, 0);
    // A refused try must leave the cells erased; the last try relies on that, as it programs
    // without another wipe.
    rig.checkCells();

    rig.board.protect(rig.bank().block(1).address, false);
    EXPECT_EQ(rig.program(1, data), kSuccess);
    rig.expectData(1, data);
  }
}

TEST_P(Program, UnerasedCellsAreReportedWhereTheControllerNotices) {
  for (const char* part : {kF0, kL4, kL0}) {
    CheckedRig rig(link(), part);
    const sim::Outcome outcome = rig.program(1, random_bytes(64));
    // The id is tested first so that str is not dereferenced on a success. The digits of the
    // status are left open.
    EXPECT_TRUE(outcome.id == -1 && outcome.str->starts_with("Programming error SR=0x")) << outcome;
    rig.acceptContents(1);
    rig.board.violations().clear();
  }
}

TEST_P(Program, AnAgentThatDoesNotReachItsEndIsReported) {
  CheckedRig rig(link(), kF0);
  rig.wipe(1);
  EXPECT_EQ(rig.host.copyToFlash(rig.bank(), 1, 0x30000000, 0x30000002, 0x08000400),
            (sim::Outcome{-1, "The target agent encountered a hardware exception"}));
  EXPECT_EQ(rig.host.transcript.back().fields["regname"].text, "rcm_srs1") << "the fault registers are read";
  rig.board.violations().clear();

  rig.board.conditions().hang_on_next_start = true;
  // Block 1 starts at 0x08000400, so offset 8 gives the address in the message. The hang outlasts
  // this call, and the next one finds the controller still busy.
  EXPECT_EQ(rig.program(1, random_bytes(4), 8),
            (sim::Outcome{-1, "The target agent stalled at flash address 0x08000408"}));
  EXPECT_EQ(rig.program(1, random_bytes(4)), (sim::Outcome{-1, "The flash controller is busy"}));
}

TEST_P(Program, EepromTakesTheWordsThatCoverTheRangeFromTheHostsCopy) {
  CheckedRig rig(link(), kL1);
  EXPECT_EQ(rig.erase(0), kSuccess);  // Leaves the erase mode set.
  rig.expectErased(0);
  select_eeprom(rig);
  const uint64_t base = rig.bank().base;
  // Block 1 starts at 64, block 2 at 64 + 256 = 320 and block 3 at 576; the addresses base + 320
  // and base + 576 below depend on this layout.
  rig.bank().regions = {{0, 0, 1, 64, true}, {64, 1, 2, 256, true}, {576, 3, 1, 8196, true}};

  const Bytes data = random_bytes(256);
  EXPECT_EQ(rig.program(1, data), kSuccess);
  rig.expectData(1, data);

  rig.bank().block_buffers[2] = data;
  // The bytes come from block_buffers and not from kBuffer. The range from 10 to 14 touches the
  // words at 8 and 12, so 8 bytes are written.
  EXPECT_EQ(rig.host.copyToFlash(rig.bank(), 2, kBuffer, kBuffer + 4, base + 320 + 10), kSuccess);
  rig.expectData(2, std::span(data).subspan(8, 8), 8);
  // From 252, 100 bytes would run past the 256 of the block; only the last 4 are written.
  EXPECT_EQ(rig.host.copyToFlash(rig.bank(), 2, kBuffer, kBuffer + 100, base + 320 + 252), kSuccess);
  rig.expectData(2, std::span(data).last(4), 252);

  // One byte short of the block, the host's copy is refused.
  rig.bank().block_buffers[2].pop_back();
  EXPECT_EQ(rig.host.copyToFlash(rig.bank(), 2, kBuffer, kBuffer + 4, base + 320),
            (sim::Outcome{-1, "Unknown error transferring EEPROM data"}));
  EXPECT_EQ(rig.host.copyToFlash(rig.bank(), 3, kBuffer, kBuffer + 4, base + 576),
            (sim::Outcome{-1, "EEPROM block too large for buffer"}));
  EXPECT_EQ(rig.host.count("target_run"), 0U);

  rig.board.protect(base);
  const sim::Outcome refused = rig.program(0, random_bytes(64));
  EXPECT_TRUE(refused.id == -1 && refused.str->starts_with("Programming error SR=0x")) << refused;
}

TEST_P(Program, EepromIsNotTouchedWhileTheControllerIsStillBusy) {
  CheckedRig rig(link(), kL0);
  select_eeprom(rig);
  rig.board.conditions().stay_busy = true;
  EXPECT_EQ(rig.program(0, random_bytes(64)), (sim::Outcome{-1, "The flash controller is busy"}));
  constexpr uint32_t kPecr = 0x04;
  for (const sim::RegisterWrite& write : rig.board.registerWrites()) {
    EXPECT_NE(write.address - rig.board.device().banks[0].registers, kPecr) << "the control register is left alone";
  }
}

TEST_P(Program, DirectlyOnlyOnThePageController) {
  CheckedRig rig(link(), kF1);
  const Bytes data = random_bytes(6);
  rig.wipe(1);
  EXPECT_EQ(rig.host.programDirect(rig.bank(), 1, data, 0x08000402), kSuccess);
  rig.expectData(1, data, 2);

  EXPECT_EQ(rig.host.programDirect(rig.bank(), 1, random_bytes(3), 0x08000410).id, 4);
  rig.board.protect(0x08000400);
  // These cells are still erased, so protection is the only cause of the failure.
  EXPECT_EQ(rig.host.programDirect(rig.bank(), 1, data, 0x08000410),
            (sim::Outcome{-1, "Unknown programming error at 0x08000410"}));
  rig.board.protect(0x08000400, false);
  EXPECT_EQ(rig.host.programDirect(rig.bank(), 0, data, 0x08000000),
            (sim::Outcome{-1, "Aborted because 0x08000000 was not erased"}));
  rig.board.violations().clear();

  CheckedRig other(link(), kF4);
  EXPECT_EQ(other.host.programDirect(other.bank(), 0, data, 0x08000000),
            (sim::Outcome{5, "Direct programming not supported for this STM32 variant"}));
  EXPECT_EQ(other.host.count("target_read") + other.host.count("target_write"), 0U);
}

}  // namespace
