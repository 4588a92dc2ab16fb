// The driver's tests are worth only as much as the board is strict.
#include <algorithm>

#include <gtest/gtest.h>

#include "sim/board/board.h"

namespace {

// Drives the flash controllers of several simulated STM32 parts with raw stores and checks what
// the board then holds. Each Chip row gives the register offsets, masks and store sequences of one
// part, so that most tests can loop over kChips with the same steps. A Bench builds a fresh board
// for a row, keeps a copy of its first contents and plays the sequences. Keys come before an erase
// or a program sequence, because the controllers start locked.
constexpr uint32_t kFlash = sim::kFlashBase;
constexpr uint32_t kEeprom = 0x08080000;

// An address below kFlash is the offset of a controller register.
struct Write {
  uint32_t address = 0;
  uint32_t value = 0;
  int bits = 32;
};
using Writes = std::vector<Write>;

// Stores go to consecutive word addresses, so words(kFlash, 2) writes kFlash and then kFlash + 4,
// each 32 bits wide by the default of `bits`.
Writes words(uint32_t address, int count) {
  Writes writes;
  for (int i = 0; i < count; ++i) writes.push_back({address + 4 * i, 0x12345678});
  return writes;
}

// The left side is taken by value, so joining sequences never alters the shared ones in a Chip.
Writes operator+(Writes first, const Writes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct Chip {
  const char* part = "";
  // `status` is a register offset, while `busy` and `write_protected` are masks within that
  // register.
  uint32_t status = 0;
  uint32_t busy = 0;
  uint32_t write_protected = 0;
  Writes keys;
  Writes erase_block_1;
  Writes program_block_0;
};

const Writes kKeys{{0x04, 0x45670123}, {0x04, 0xCDEF89AB}};
const Writes kL4Keys{{0x08, 0x45670123}, {0x08, 0xCDEF89AB}};
// This part takes two pairs of keys, each pair at its own register.
const Writes kL0Keys{{0x0C, 0x89ABCDEF}, {0x0C, 0x02030405}, {0x10, 0x8C9DAEBF}, {0x10, 0x13141516}};

// clang-format off
const Chip kF1{"STM32F101C8", 0x0C, 1, 0x10, kKeys,
               {{0x14, kFlash + 0x400}, {0x10, 0x42}}, {{0x10, 1}, {kFlash, 0x1234, 16}}};
const Chip kF4{"STM32F401CB", 0x0C, 0x10000, 0x10, kKeys,
               {{0x10, 0x1000A}}, {{0x10, 0x101}, {kFlash, 0x1234, 16}}};
const Chip kL4{"STM32L431CB", 0x10, 0x10000, 0x10, kL4Keys,
               {{0x14, 0x1000A}}, Writes{{0x14, 1}} + words(kFlash, 2)};
// The erase is started by a store into the block itself: kFlash + 128 lies in block 1. Programming
// takes 16 words, which is 64 bytes.
const Chip kL0{"STM32L051C6", 0x18, 1, 0x100, kL0Keys,
               {{0x04, 0x208}, {kFlash + 128, 0}}, Writes{{0x04, 0x408}} + words(kFlash, 16)};
const Chip kH7{"STM32H723VE", 0x10, 1, 0x20000, kKeys,
               {{0x0C, 0x184}}, Writes{{0x0C, 2}} + words(kFlash, 8)};
// clang-format on

const Chip* const kChips[] = {&kF1, &kF4, &kL4, &kL0, &kH7};

// Holds only a reference to the Chip, which must outlive it. The copy in `original` is taken after
// the fill, so unchanged() compares with the filled board.
struct Bench {
  explicit Bench(const Chip& tested) : chip(tested), board(tested.part) {
    board.fill(1);
    original = board.contents();
  }

  uint32_t registers() const { return board.device().banks[0].registers; }
  const sim::DeviceBlock& block(int index) const { return board.device().banks[0].blocks[index]; }
  uint32_t status() { return board.read(registers() + chip.status, 32).value(); }
  bool unchanged() const { return board.contents() == original; }

  // False when any of them is a bus error.
  bool write(const Writes& writes) {
    // There is no early exit: the stores after a refused one are still made, and one refusal is
    // enough to turn the result false.
    bool accepted = true;
    for (const auto& [address, value, bits] : writes) {
      accepted &= board.write(address < kFlash ? registers() + address : address, bits, value);
    }
    return accepted;
  }

  const Chip& chip;
  sim::Board board;
  std::vector<uint8_t> original;
};

TEST(Controllers, EraseOneBlockAndStayBusyForAFewPolls) {
  for (const Chip* chip : kChips) {
    SCOPED_TRACE(chip->part);
    Bench bench(*chip);
    EXPECT_TRUE(bench.write(chip->keys + chip->erase_block_1));
    // Each pass reads the status once, so the operation must look busy for exactly three reads and
    // be done at the fourth.
    for (const bool busy : {true, true, true, false}) EXPECT_EQ((bench.status() & chip->busy) != 0, busy);

    // Block 1 starts where block 0 ends. Putting the erased value over that range of the expected
    // image makes unchanged() prove both that the block was erased and that nothing else was
    // touched.
    std::fill_n(bench.original.begin() + bench.block(0).size, bench.block(1).size, bench.board.device().erased_value);
    EXPECT_TRUE(bench.unchanged());
    EXPECT_TRUE(bench.board.violations().empty());
  }
}

TEST(Controllers, StayLockedUntilResetAfterAWrongOrAnExtraKey) {
  for (const Chip* chip : kChips) {
    // The mistakes are the second key sent first, and one more key after a complete sequence.
    for (const Writes& mistake : {Writes{chip->keys[1]}, chip->keys + Writes{chip->keys[0]}}) {
      SCOPED_TRACE(chip->part);
      Bench bench(*chip);
      EXPECT_FALSE(bench.write(mistake));
      EXPECT_EQ(bench.board.violations().size(), 1U);
      // The result is ignored, since only the contents matter here. The same keys and erase must
      // work after the reset below, which shows that the lock was what stopped them.
      bench.write(chip->keys + chip->erase_block_1 + chip->program_block_0);
      EXPECT_TRUE(bench.unchanged());

      bench.board.reset();
      EXPECT_TRUE(bench.write(chip->keys + chip->erase_block_1));
      EXPECT_FALSE(bench.unchanged());
    }
  }
}

TEST(Controllers, LeaveAProtectedBlockAloneAndKeepTheFlagUntilItIsCleared) {
  for (const Chip* chip : kChips) {
    for (const Writes& operation : {chip->erase_block_1, chip->program_block_0}) {
      SCOPED_TRACE(chip->part);
      Bench bench(*chip);
      // Both blocks need protection, because the erase aims at block 1 and the program sequence at
      // block 0.
      for (const int index : {0, 1}) bench.board.protect(bench.block(index).address);
      bench.write(chip->keys + operation);
      EXPECT_TRUE(bench.unchanged());

      // A flag is cleared by writing a one to it, on kH7 through a separate register at 0x14.
      // Writing ones everywhere but in the flag's bit must therefore leave it set: with a mask of
      // 0x10 the value is 0xFFFFFFEF.
      bench.write({{chip == &kH7 ? 0x14 : chip->status, ~chip->write_protected}});
      EXPECT_TRUE(bench.status() & chip->write_protected);
      bench.write({{chip == &kH7 ? 0x14 : chip->status, chip->write_protected}});
      EXPECT_FALSE(bench.status() & chip->write_protected);
    }
  }
}

TEST(Controllers, RefuseBadStores) {
  // No status flag has the value 0, so it can mark the cases whose store the bus itself refuses.
  // For these the flag check below holds trivially.
  constexpr uint32_t kBusError = 0;
  const struct {
    const char* what;
    const Chip& chip;
    Writes writes;
    uint32_t flag;
  } cases[] = {
      {"no program bit", kF1, {{kFlash, 0, 16}}, kBusError},
      {"a word", kF1, {{0x10, 1}, {kFlash, 0}}, kBusError},
      {"past the end", kF1, {{0x10, 1}, {kFlash + 0x10000, 0, 16}}, kBusError},
      {"not erased", kF1, kF1.program_block_0, 0x04},
      {"no program bit", kF4, {{0x10, 0x100}, {kFlash, 0, 16}}, 0x80},
      {"not PSIZE", kF4, {{0x10, 1}, {kFlash, 0, 16}}, 0x40},
      {"not erased", kL4, kL4.program_block_0, 0x08},
      {"a half-word", kL4, {{0x14, 1}, {kFlash, 0, 16}}, 0x40},
      {"the second word first", kL4, {{0x14, 1}, {kFlash + 4, 0}}, 0x20},
      {"an erase after an error", kL4, Writes{{0x14, 1}, {kFlash, 0, 16}} + kL4.erase_block_1, 0x80},
      {"not erased", kL0, kL0.program_block_0, 0x10000},
      {"the middle of a half page", kL0, {{0x04, 0x408}, {kFlash + 4, 1}}, 0x200},
      {"half page with the erase bit", kL0, Writes{{0x04, 0x608}} + words(kFlash, 16), 0x100},
      {"EEPROM with the erase bit", kL0, {{0x04, 0x208}, {kEeprom, 1}}, 0x100},
      {"no program bit", kH7, words(kFlash, 8), 0x40000},
      {"half a flash word", kH7, Writes{{0x0C, 2}} + words(kFlash, 4) + words(kFlash + 32, 1), 0x200000},
  };
  for (const auto& [what, chip, writes, flag] : cases) {
    SCOPED_TRACE(std::string(chip.part) + ": " + what);
    Bench bench(chip);
    // With a real flag expected, the bus must accept every store and the controller report the
    // error in its status instead.
    EXPECT_EQ(bench.write(chip.keys + writes), flag != kBusError);
    EXPECT_EQ(bench.status() & flag, flag);
    EXPECT_TRUE(bench.unchanged());
    EXPECT_FALSE(bench.board.violations().empty());
  }
}

TEST(Controllers, MixOldAndNewBitsWhereNothingChecksForErasedCells) {
  for (const Chip* chip : {&kF4, &kH7}) {
    Bench bench(*chip);
    bench.board.cells(kFlash, 2)[1] = 0x0F;
    bench.write(chip->keys + chip->program_block_0);
    // Programming can only clear bits, so the result is the old byte AND the new one. Byte 1 of
    // 0x1234 is 0x12, which with 0x0F leaves 0x02; byte 1 of 0x12345678 is 0x56, which leaves
    // 0x06.
    EXPECT_EQ(bench.board.read(kFlash + 1, 8), chip == &kF4 ? 0x02U : 0x06U);
  }
}

TEST(Controllers, Variant5ProtectsFourSmallSectorsWithEachOptionBit) {
  Chip chip = kH7;
  chip.part = "STM32H7A3AG";
  Bench bench(chip);
  // ~2U clears only bit 1, which stands for sectors 4 to 7 of the second bank. With sectors of
  // 0x2000 bytes that is 0x08108000 up to 0x0810FFFF.
  const Writes protect_second_group_of_bank_2{{0x13C, ~2U}, {0x118, 2}};
  bench.write(protect_second_group_of_bank_2);
  EXPECT_EQ(bench.board.read(bench.registers() + 0x138, 32), ~0U) << "the options are locked";

  bench.write(Writes{{0x08, 0x08192A3B}, {0x08, 0x4C5D6E7F}} + protect_second_group_of_bank_2);
  // Twelve sectors take in the groups on both sides of the protected one, and the same sectors of
  // the first bank must stay free.
  for (uint32_t sector = 0; sector < 12; ++sector) {
    EXPECT_EQ(bench.board.isProtected(0x08100000 + sector * 0x2000), sector / 4 == 1) << sector;
    EXPECT_FALSE(bench.board.isProtected(kFlash + sector * 0x2000)) << sector;
  }
}

}  // namespace
