/*
 * Erases blocks on simulated STM32 chips, one or more for each kind of flash controller, and
 * checks the outcome, the register writes and the cells. Each test builds a rig full of noise, may
 * bend the host's geometry or the board's conditions, and then states which blocks should have
 * changed. The rig compares every cell when it is destroyed, so an erase that a test does not
 * declare, or that reaches too far, fails there even without an explicit check.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/flash/stm32/bank.h"
#include "shared/owners/scope_exit.h"
#include "tests/services/flash/stm32/scenario.h"

namespace {

constexpr char kL4TwoBanks[] = "STM32L471QG";

// Register offsets and values.
using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// Returns the writes since the last call and empties the board's record. Offsets count from the
// first bank's registers, so on kF4 a write to 0x40023C10 appears as 0x10.
Writes take_writes(sim::Rig& rig) {
  Writes writes;
  for (const auto& [address, value] : std::exchange(rig.board.registerWrites(), {})) {
    writes.emplace_back(address - rig.board.device().banks[0].registers, value);
  }
  return writes;
}

SCENARIO_SUITE(Erase);

TEST_P(Erase, UnlocksClearsTheFlagsAndGivesEachControllerItsCommand) {
  constexpr uint32_t k1 = 0x45670123, k2 = 0xCDEF89AB;
  const struct {
    const char* part;
    // Order matters in the comparison: unlock keys, flag clearing, then the command. For block 3
    // on kF4, 0x1A is the sector-erase bit 2 plus 3 << 3, and the second write adds the start bit,
    // 0x10000. The kF0 row passes an address instead, 0x08000C00, which is three pages of 0x400
    // past the start.
    Writes writes;
  } cases[] = {
      {kF0, {{0x04, k1}, {0x04, k2}, {0x0C, 0x14}, {0x10, 2}, {0x14, 0x08000C00}, {0x10, 0x42}}},
      {kF4, {{0x04, k1}, {0x04, k2}, {0x0C, 0xF2}, {0x10, 0x1A}, {0x10, 0x1001A}}},
      {kL4, {{0x08, k1}, {0x08, k2}, {0x10, 0x3FA}, {0x14, 0x4000001A}, {0x14, 0x4001001A}}},
      {kL0,
       {{0x0C, 0x89ABCDEF},
        {0x0C, 0x02030405},
        {0x10, 0x8C9DAEBF},
        {0x10, 0x13141516},
        {0x18, 0x30700},
        {0x04, 0x204},
        {0x04, 0x20C}}},
      {kH7LargeSectors,
       {{0x14, 0x1FEF0000}, {0x04, k1}, {0x04, k2}, {0x14, 0x1FEF0000}, {0x0C, 0x304}, {0x0C, 0x384}, {0x0C, 0}}},
      {kH7SmallSectors,
       {{0x14, 0x1FEF0000}, {0x04, k1}, {0x04, k2}, {0x14, 0x1FEF0000}, {0x0C, 0xC4}, {0x0C, 0xE4}, {0x0C, 0}}},
  };
  for (const auto& test : cases) {
    CheckedRig rig(link(), test.part);
    EXPECT_EQ(rig.erase(3), kSuccess);
    EXPECT_EQ(take_writes(rig), test.writes);
    rig.expectErased(3);

    // Keys written to an open controller would be a violation.
    rig.bank().setup = false;
    EXPECT_EQ(rig.erase(2), kSuccess);
    rig.expectErased(2);
  }
}

TEST_P(Erase, NothingThatAnEarlierCommandLeftWidensOrMovesIt) {
  const struct {
    const char* part;
    uint32_t control_register;
    // The pairs make leftovers visible. If the number field on kF4 were only ORed, block 2 after
    // block 1 would become 1 | 2 = 3 and erase the wrong sector. On kL4TwoBanks, block 5 must not
    // inherit the bank bit set for block 256.
    int32_t blocks[2];
  } cases[] = {{kL4TwoBanks, 0x40022014, {256, 5}}, {kF4, 0x40023C10, {1, 2}}};
  for (const auto& test : cases) {
    CheckedRig rig(link(), test.part);
    for (const int32_t block : test.blocks) {
      EXPECT_EQ(rig.erase(block), kSuccess);
      rig.expectErased(block);
      // Program and both mass erases, beside what the erase left, such as the second bank's bit.
      const uint64_t left = rig.board.read(test.control_register, 32).value();
      rig.board.write(test.control_register, 32, left | 0x8005);
    }
  }
}

TEST_P(Erase, TheSectorControllersLastFourNumbersStandForTwelveToFifteen) {
  CheckedRig rig(link(), "STM32F413CH");
  // A chip database may list sectors 12 to 15 as the last four blocks.
  constexpr uint32_t k128K = 0x20000;
  // The first three regions hold 4 + 1 + 7 = 12 blocks. A filler of 16 blocks without size then
  // takes numbers 12 to 27, so the real last four sectors start at block 28.
  rig.bank().regions = {{0, 0, 4, 0x4000, true},
                        {0x10000, 4, 1, 0x10000, true},
                        {k128K, 5, 7, k128K, true},
                        {8 * k128K, 12, 16, 0, false},
                        {8 * k128K, 28, 4, k128K, true}};
  EXPECT_EQ(rig.erase(29), kSuccess);
  // Block 29 is the second of the last four: 8 * 0x20000 + 0x20000 = 0x120000 past the start of
  // flash.
  EXPECT_EQ(rig.bank().block(29).address, 0x08120000U) << "sector 13";
  rig.expectErased(29);
}

TEST_P(Erase, ABlockOfSeveralPagesIsErasedPageByPageAndEepromWordByWord) {
  CheckedRig rig(link(), kL1);
  // A page on this chip has 256 bytes, so one block of 4096 takes 16 page erases.
  rig.bank().regions = {{.block_count = 4, .block_size = 4096, .valid = true}};
  EXPECT_EQ(rig.erase(1), kSuccess);
  rig.expectErased(1);

  select_eeprom(rig);
  EXPECT_EQ(rig.erase(1), kSuccess);
  EXPECT_EQ(rig.bank().erased_value, 0U);
  rig.expectErased(1);
}

TEST_P(Erase, AProtectedPageEndsTheEraseOfItsBlockThere) {
  constexpr uint32_t kPage = 256;
  CheckedRig rig(link(), kL1);
  rig.bank().regions = {{.block_count = 4, .block_size = 16 * kPage, .valid = true}};
  // Protects the ninth of the block's 16 pages. The erase must stop there, leaving 2048 cleared
  // bytes and the noise of the other 2048, which the rig checks at the end.
  rig.board.protect(rig.bank().block(1).address + 8 * kPage);
  const sim::Outcome outcome = rig.erase(1);
  EXPECT_TRUE(outcome.id == -1 && outcome.str->starts_with("Programming error SR=0x")) << outcome;
  rig.expectData(1, Bytes(8 * kPage, 0));  // Only the pages before it are erased.
}

TEST_P(Erase, ANumberThatIsNoBlockReachesNoRegister) {
  for (const char* part : kOneChipPerAgent) {
    CheckedRig rig(link(), part);
    for (const int32_t block : {-1, 4096}) {
      EXPECT_EQ(rig.erase(block), (sim::Outcome{4, "Block " + std::to_string(block) + " is not a block of this bank"}));
    }
  }
}

TEST_P(Erase, ABlockThatIsNotWholePagesOrWordsReachesNoRegister) {
  // A page erase takes all of the page that holds the address, and EEPROM is erased word by word, whatever the host
  // believes the block to be.
  const struct {
    bool eeprom;
    // With pages of 256 bytes, blocks of 384 end or begin in the middle of a page. In the second
    // geometry block 1 has the size of a page but starts at 128, so it straddles two. The EEPROM
    // blocks of 6 bytes are one and a half words.
    std::vector<sim::Region> geometry;
  } cases[] = {
      {false, {{.block_count = 2, .block_size = 384, .valid = true}}},
      {false,
       {{.block_count = 1, .block_size = 128, .valid = true},
        {.offset = 128, .first_block = 1, .block_count = 1, .block_size = 256, .valid = true}}},
      {true, {{.block_count = 2, .block_size = 6, .valid = true}}},
  };
  for (const auto& test : cases) {
    CheckedRig rig(link(), kL1);
    if (test.eeprom) select_eeprom(rig);
    rig.bank().regions = test.geometry;
    for (const int32_t block : {0, 1}) {
      EXPECT_EQ(rig.erase(block), (sim::Outcome{4, "Block " + std::to_string(block) + " is not a block of this bank"}));
    }
    // Not even the unlock keys may have been written, so the geometry has to be checked before the
    // controller is touched.
    EXPECT_EQ(take_writes(rig), Writes{});
  }
}

TEST_P(Erase, AProtectedBlockIsReportedAndLeftIntactAndTheNextEraseWorks) {
  for (const char* part : kOneChipPerAgent) {
    CheckedRig rig(link(), part);
    rig.board.protect(rig.bank().block(0).address);
    const sim::Outcome outcome = rig.erase(0);
    // This variant names the locked block in its answer, while the others report the error from
    // the status register.
    if (rig.board.device().variant == 5) {
      EXPECT_EQ(outcome, (sim::Outcome{2, "Block 0 locked"}));
    } else {
      EXPECT_TRUE(outcome.id == -1 && outcome.str->starts_with("Programming error SR=0x00")) << outcome;
    }

    // Sectors 0 to 3 share one protection bit on kH7SmallSectors, so block 3 would be locked along
    // with block 0, and 4 is the first free one.
    const int32_t other = part == kH7SmallSectors ? 4 : 3;
    EXPECT_EQ(rig.erase(other), kSuccess);
    rig.expectErased(other);
  }
}

TEST_P(Erase, AControllerThatStaysLockedIsReported) {
  for (const char* part : kOneChipPerAgent) {
    CheckedRig rig(link(), part);
    rig.board.conditions().stay_locked = true;
    EXPECT_EQ(rig.erase(1), (sim::Outcome{2, "Unable to unlock block 1"}));

    rig.board.conditions().stay_locked = false;
    // Clearing setup makes the next erase prepare the bank again, including the unlocking that
    // failed before.
    rig.bank().setup = false;
    EXPECT_EQ(rig.erase(1), kSuccess);
    rig.expectErased(1);
  }
}

TEST_P(Erase, ProtectionIsRemovedWhenAllowedAndNoOtherSectorGainsIt) {
  // The geometry is cut short of a protected sector, which must stay protected.
  const struct {
    const char* part;
    int32_t block_count;
    // On the STM32H723VG, with sectors of 0x20000 bytes, left_out is sector 7 and never_protected
    // is sector 2, both beyond the two blocks that the host knows. Lifting the protection of block
    // 1 must not alter either.
    uint32_t left_out, never_protected;
  } cases[] = {{"STM32H723VG", 2, 0x080E0000, 0x08040000}, {kH7SmallSectors, 12, 0x08018000, 0x08008000}};
  for (const auto& test : cases) {
    CheckedRig rig(link(), test.part);
    rig.bank().regions.at(0).block_count = test.block_count;
    rig.bank().unlock_blocks = true;
    rig.board.protect(rig.bank().block(1).address);
    rig.board.protect(test.left_out);

    // While the options are frozen, the protection cannot be lifted and the erase must fail. The
    // same request then succeeds once they can change.
    rig.board.conditions().freeze_options = true;
    EXPECT_EQ(rig.erase(1), (sim::Outcome{2, "Unable to unlock block 1"}));
    rig.board.conditions().freeze_options = false;
    EXPECT_EQ(rig.erase(1), kSuccess);
    rig.expectErased(1);
    EXPECT_FALSE(rig.board.isProtected(test.never_protected));
    EXPECT_TRUE(rig.board.isProtected(test.left_out));
  }
}

TEST_P(Erase, FourSmallSectorsShareAProtectionBit) {
  CheckedRig rig(link(), kH7SmallSectors);
  rig.board.protect(rig.bank().block(4).address);
  // Block 7 is in the same group of four as the protected block 4, since 7 / 4 = 4 / 4 = 1, while
  // block 1 belongs to group 0.
  EXPECT_EQ(rig.erase(7), (sim::Outcome{2, "Block 7 locked"}));
  EXPECT_EQ(rig.erase(1), kSuccess);
  rig.expectErased(1);
}

TEST_P(Erase, TheFlashWordControllersFlagsAreReportedByWeight) {
  CheckedRig rig(link(), kH7SmallSectors);
  // Started and polled by hand, because the flags have to be raised between the two. Of bits 18
  // and 21, the answer must name the inconsistency error, bit 21. A failed erase also polls as
  // done, which ends the loop.
  EXPECT_EQ(rig.host.startBlockErase(rig.bank(), 1), kSuccess);
  rig.board.raiseFlags(1 << 18 | 1 << 21);
  sim::Result<bool> polled;
  while (!polled.value) polled = rig.host.blockEraseDone(rig.bank(), 1);
  EXPECT_EQ(polled, (sim::Outcome{-1, "Inconsistency error"}));
  // The test makes no claim about the cells after the failed erase, so it accepts whatever they
  // hold.
  rig.acceptContents(1);
}

TEST_P(Erase, AControllerThatStaysBusyTimesOutByTheHostsClock) {
  CheckedRig rig(link(), kF4);
  rig.board.conditions().hang_on_next_start = true;
  EXPECT_EQ(rig.erase(1), (sim::Outcome{-1, "Block 1 erase timed out"}));
  EXPECT_EQ(rig.host.clock_s, 51);
  EXPECT_EQ(rig.erase(2), (sim::Outcome{-1, "The flash controller is busy"}));

  rig.bank().timed_block = 3;
  // The 1000 seconds lie far beyond the time at which the first erase gave up, so only the timer's
  // owner and then the zero limit can hold back a timeout in these two polls.
  rig.host.advanceClock(1000);
  EXPECT_FALSE(rig.host.blockEraseDone(rig.bank(), 1).value) << "another block has the timer";
  rig.bank().erase_timeout_s = 0;
  EXPECT_FALSE(rig.host.blockEraseDone(rig.bank(), 3).value) << "there is no limit";
}

TEST(ErasePages, APageThatStaysBusyTimesOutByTheWallClock) {
  static int64_t seconds = 0;
  // Each reading advances the clock by one second, so no real time passes. The final count of 7
  // means that the wait ended after the readings 0 to 6. The replaced clock lives in this process,
  // hence the in-process link.
  ScopedValue clock(stm32_wall_clock, [] { return seconds++; });
  CheckedRig rig(in_process_link(), kL1);
  rig.bank().regions = {{.block_count = 4, .block_size = 4096, .valid = true}};
  rig.board.conditions().hang_on_next_start = true;
  EXPECT_EQ(rig.erase(1), (sim::Outcome{-1, "Timeout erasing page"}));
  EXPECT_EQ(seconds, 7);
}

TEST_P(Erase, OnlyTheDoubleWordControllerRemembersWhatItErased) {
  CheckedRig rig(link(), kL4);
  EXPECT_EQ(rig.host.blockErased(rig.bank(), 7), kSuccess);
  EXPECT_EQ(rig.erase(7), kSuccess);
  EXPECT_EQ(rig.host.blockErased(rig.bank(), 7), (sim::Outcome{5, "Generic erase verification required"}));
  // Programming must make the service forget the erase, so block 7 no longer counts as erased
  // afterwards. random_bytes seeds its generator with the size, so both calls give the same 2048
  // bytes.
  EXPECT_EQ(rig.program(7, random_bytes(2048)), kSuccess);
  rig.expectData(7, random_bytes(2048));
  const sim::Result<bool> erased = rig.host.blockErased(rig.bank(), 7);
  EXPECT_TRUE(erased == kSuccess && !erased.value);

  CheckedRig other(link(), kF0);
  EXPECT_EQ(other.host.blockErased(other.bank(), 7), (sim::Outcome{5, "No erase verify for stm32 variant"}));
}

TEST_P(Erase, AnOldHostIsWarnedAndCannotWriteEeprom) {
  CheckedRig rig(link(), kL0);
  rig.host.settings.flash_version = 2;
  EXPECT_EQ(rig.erase(0), kSuccess);
  rig.expectErased(0);
  EXPECT_TRUE(rig.host.printed.back().text.starts_with("Warning: Erase verify is not available"));

  select_eeprom(rig);
  EXPECT_EQ(rig.erase(0), (sim::Outcome{-1, "IDE version does not support programming STM32L1 EEPROM"}));
  // The refusal must leave the bank unprepared, so that a later request does not take its setup as
  // done.
  EXPECT_FALSE(rig.bank().setup);
}

}  // namespace
