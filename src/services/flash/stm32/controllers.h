// The registers of the five STM32 flash controllers. Offsets are from a bank's reg_base.
#pragma once

#include <cstdint>

constexpr uint32_t bit(int position) { return uint32_t{1} << position; }

// The values of `variant` in the chip database.
enum Variant : int32_t {
  kPageVariant = 1,        // F0, F1, F3
  kSectorVariant = 2,      // F2, F4, F7
  kDoubleWordVariant = 3,  // L4, G4
  kHalfPageVariant = 4,    // L0, L1
  kFlashWordVariant = 5,   // H7
};

// A bit that guards a register, and the two words that clear it. Any other write to the key register, even of the right
// keys once the lock is open, locks the controller until the chip is reset.
struct Lock {
  uint32_t guarded = 0;
  uint32_t locked = 0;
  uint32_t keyr = 0;
  uint32_t keys[2] = {};
};

constexpr uint32_t kKey1 = 0x45670123;
constexpr uint32_t kKey2 = 0xCDEF89AB;

// What all controllers have in common.
struct Controller {
  uint32_t sr = 0;
  uint32_t cr = 0;
  uint32_t busy = 0;
  uint32_t errors = 0;        // Flags in SR, which stay set until they are written to `clear_errors`.
  uint32_t clear_errors = 0;  // An offset.
  Lock lock;
};

namespace page_controller {

constexpr uint32_t kSr = 0x0C;
constexpr uint32_t kCr = 0x10;
constexpr uint32_t kAr = 0x14;

constexpr uint32_t kNotErased = bit(2);  // SR
constexpr uint32_t kProgram = bit(0);    // CR
constexpr uint32_t kPageErase = bit(1);
constexpr uint32_t kStart = bit(6);

constexpr Controller kController{.sr = kSr,
                                 .cr = kCr,
                                 .busy = bit(0),
                                 .errors = 0x14,
                                 .clear_errors = kSr,
                                 .lock = {.guarded = kCr, .locked = bit(7), .keyr = 0x04, .keys = {kKey1, kKey2}}};

}  // namespace page_controller

// The control register of the sector and double-word controllers, which erase a block by its number.
namespace numbered_erase {

constexpr uint32_t kProgram = bit(0);
constexpr uint32_t kErase = bit(1);
constexpr uint32_t kMassErase = bit(2) | bit(15);
constexpr uint32_t kStart = bit(16);
constexpr int kNumberShift = 3;

}  // namespace numbered_erase

namespace sector_controller {

constexpr uint32_t kSr = 0x0C;
constexpr uint32_t kCr = 0x10;
constexpr uint32_t kOptcr = 0x14;

constexpr uint32_t kSectorNumbers = 32;             // The second bank's begin at 16.
constexpr uint32_t kProgramSize = bit(8) | bit(9);  // CR
constexpr uint32_t kProgramHalfWords = bit(8);
constexpr uint32_t kNdbank = bit(29);  // OPTCR
constexpr uint32_t kDb1m = bit(30);

constexpr Controller kController{.sr = kSr,
                                 .cr = kCr,
                                 .busy = bit(16),
                                 .errors = 0xF2,
                                 .clear_errors = kSr,
                                 .lock = {.guarded = kCr, .locked = bit(31), .keyr = 0x04, .keys = {kKey1, kKey2}}};

}  // namespace sector_controller

namespace double_word_controller {

constexpr uint32_t kSr = 0x10;
constexpr uint32_t kCr = 0x14;

constexpr uint32_t kPageNumbers =
    512;  // The bank-select bit follows the page number, so the second bank begins at 256.

constexpr Controller kController{.sr = kSr,
                                 .cr = kCr,
                                 .busy = bit(16),
                                 .errors = 0x3FA,
                                 .clear_errors = kSr,
                                 .lock = {.guarded = kCr, .locked = bit(31), .keyr = 0x08, .keys = {kKey1, kKey2}}};

}  // namespace double_word_controller

namespace half_page_controller {

constexpr uint32_t kPecr = 0x04;
constexpr uint32_t kSr = 0x18;

constexpr uint32_t kLocks = bit(0) | bit(1) | bit(2);  // PECR
constexpr uint32_t kProgram = bit(3);
constexpr uint32_t kErase = bit(9);
constexpr uint32_t kHalfPage = bit(10);
constexpr uint32_t kFlashModes = kProgram | kErase | kHalfPage;  // EEPROM is written with none of them.
constexpr uint32_t kKeptWhileProgramming = 0x5E7;                // The locks and bits 5 to 10, but not kErase.
constexpr uint32_t kEepromWord = 4;                              // EEPROM is erased a word at a time.

// The first lock is all that EEPROM needs; program flash needs this one opened after it.
constexpr Lock kProgramLock{.guarded = kPecr, .locked = bit(1), .keyr = 0x10, .keys = {0x8C9DAEBF, 0x13141516}};

constexpr Controller kController{
    .sr = kSr,
    .cr = kPecr,
    .busy = bit(0),
    .errors = 0x30700,
    .clear_errors = kSr,
    .lock = {.guarded = kPecr, .locked = bit(0), .keyr = 0x0C, .keys = {0x89ABCDEF, 0x02030405}}};

}  // namespace half_page_controller

namespace flash_word_controller {

constexpr uint32_t kCr1 = 0x0C;
constexpr uint32_t kSr1 = 0x10;
constexpr uint32_t kCcr1 = 0x14;
constexpr uint32_t kOptcr = 0x18;
constexpr uint32_t kOptsrCur = 0x1C;
constexpr uint32_t kWpsnCur1 = 0x38;  // A 0 bit protects.
constexpr uint32_t kWpsnPrg1 = 0x3C;

constexpr uint32_t kSectorErase = bit(2);  // CR1
constexpr uint32_t kQueueWait = bit(2);    // SR1
constexpr uint32_t kDoubleEccError = bit(26);
constexpr uint32_t kOptionStart = bit(1);  // OPTCR
constexpr uint32_t kOptionBusy = bit(0);   // OPTSR_CUR

// A bank has up to 8 sectors of 128 KiB or up to 128 of 8 KiB, and CR1 is laid out accordingly.
struct SectorLayout {
  uint32_t sector_numbers = 0;
  int number_shift = 0;
  uint32_t start = 0;
  uint32_t sectors_per_protection_bit = 0;
};
constexpr SectorLayout kLargeSectors{
    .sector_numbers = 8, .number_shift = 8, .start = bit(7), .sectors_per_protection_bit = 1};
constexpr SectorLayout kSmallSectors{
    .sector_numbers = 128, .number_shift = 6, .start = bit(5), .sectors_per_protection_bit = 4};

constexpr bool has_small_sectors(uint32_t block_count) { return block_count > kLargeSectors.sector_numbers; }
constexpr SectorLayout sector_layout(uint32_t block_count) {
  return has_small_sectors(block_count) ? kSmallSectors : kLargeSectors;
}

constexpr Lock kOptionLock{.guarded = kOptcr, .locked = bit(0), .keyr = 0x08, .keys = {0x08192A3B, 0x4C5D6E7F}};

constexpr Controller kController{.sr = kSr1,
                                 .cr = kCr1,
                                 .busy = bit(0) | kQueueWait,
                                 .errors = 0x1FEF0000,
                                 .clear_errors = kCcr1,
                                 .lock = {.guarded = kCr1, .locked = bit(0), .keyr = 0x04, .keys = {kKey1, kKey2}}};

}  // namespace flash_word_controller

// An unknown variant is described like the first.
constexpr Controller controller_of(int32_t variant) {
  switch (variant) {
    case kSectorVariant: return sector_controller::kController;
    case kDoubleWordVariant: return double_word_controller::kController;
    case kHalfPageVariant: return half_page_controller::kController;
    case kFlashWordVariant: return flash_word_controller::kController;
    default: return page_controller::kController;
  }
}
