#include <optional>

#include "services/flash/stm32/bank.h"
#include "services/flash/stm32/driver.h"
#include "services/flash/stm32/unlock.h"

namespace {

constexpr int32_t kNoBlock = -1;

// Makes sure that the controller will act on its control register, and gives that register's value. A locked one would
// ignore it without a word, and the erase would seem to have succeeded.
std::optional<uint32_t> prepare_controller(Bank& bank, int32_t block) {
  const bool queues_operations = bank.info.variant == kFlashWordVariant;
  if (!(queues_operations || bank.requireIdle()) || !bank.clearErrorFlags()) return std::nullopt;

  uint32_t locks = bank.controller.lock.locked;
  if (bank.info.variant == kHalfPageVariant && !bank.info.eeprom) locks |= half_page_controller::kProgramLock.locked;
  const std::optional<uint32_t> control = bank.read(bank.controller.cr);
  if (!control || (*control & locks) == 0) return control;
  bank.error.fail(kBlockLocked, kUnableToUnlock, block);
  return std::nullopt;
}

bool erase_by_address(Bank& bank, int32_t block) {
  using namespace page_controller;
  if (!prepare_controller(bank, block)) return false;
  const std::optional<uint64_t> address = bank.blockAddress(block);
  return address && bank.write(kCr, kPageErase) && bank.write(kAr, static_cast<uint32_t>(*address)) &&
         bank.write(kCr, kPageErase | kStart);
}

// `numbers`, a power of two, is the range of the register's field. A larger number would reach the mass-erase bit.
bool erase_by_number(Bank& bank, int32_t block, uint32_t number, uint32_t numbers) {
  using namespace numbered_erase;
  if (number >= numbers) return bank.failNoSuchBlock(block);
  const std::optional<uint32_t> control = prepare_controller(bank, block);
  if (!control) return false;

  const uint32_t left_over = kProgram | kMassErase | (numbers - 1) << kNumberShift;
  const uint32_t command = (*control & ~left_over) | kErase | number << kNumberShift;
  return bank.write(bank.controller.cr, command) && bank.write(bank.controller.cr, command | kStart);
}

// Chip databases rely on this: block numbers are the controller's, except that the last four stand for 12 to 15.
uint32_t sector_number(int32_t block) { return block >= 28 && block <= 31 ? block - 16 : block; }

bool erase_eeprom_words(Bank& bank, uint32_t control, uint64_t address, uint32_t size) {
  using namespace half_page_controller;
  if (!bank.write(kPecr, control & ~kFlashModes)) return false;
  for (uint64_t offset = 0; offset + kEepromWord <= size; offset += kEepromWord) bank.writeWord(address + offset, 0);
  return bank.error.ok();
}

bool start_page_erase(Bank& bank, uint64_t address) {
  using namespace half_page_controller;
  const std::optional<uint32_t> control = bank.read(kPecr);
  if (!control) return false;
  const uint32_t command = (*control & kLocks) | kErase;
  return bank.write(kPecr, command) && bank.write(kPecr, command | kProgram) && bank.writeWord(address, 0);
}

// This controller erases all of the page that holds an address, and EEPROM a word at a time. A block that is not whole
// pages shares one with a neighbour; one that is not whole words would keep its last bytes, or write across words.
bool is_whole_units(Bank& bank, int32_t block, uint64_t address, uint32_t size) {
  using namespace half_page_controller;
  const int32_t unit = bank.info.eeprom ? int32_t{kEepromWord} : bank.info.page_bytes;
  if (unit < 4) return bank.error.fail(kFailed, kPageBytesInvalid);
  return (address % unit == 0 && size % unit == 0) || bank.failNoSuchBlock(block);
}

// No more than a page at a time. All pages but the last are waited for here.
bool erase_pages(Bank& bank, uint64_t address, uint32_t size) {
  const int32_t page_bytes = bank.info.page_bytes;
  for (uint64_t offset = 0; offset < size; offset += page_bytes) {
    if (!start_page_erase(bank, address + offset)) return false;
    if (offset + page_bytes != size && !bank.awaitSuccess(kEraseTimedOut)) return false;
  }
  return true;
}

// Where a block lies, as far as its erase needs to know.
struct Extent {
  uint64_t address = 0;  // Asked only of the half-page controller, which erases what holds an address.
  uint32_t size = 0;
};

bool erase_by_writing(Bank& bank, int32_t block, Extent extent) {
  const std::optional<uint32_t> control = prepare_controller(bank, block);
  if (!control) return false;
  return bank.info.eeprom ? erase_eeprom_words(bank, *control, extent.address, extent.size)
                          : erase_pages(bank, extent.address, extent.size);
}

bool erase_flash_word_sector(Bank& bank, int32_t block) {
  using namespace flash_word_controller;
  const uint32_t count = f2_block_count(bank.bi);
  const SectorLayout layout = sector_layout(count);
  const auto sector = static_cast<uint32_t>(block);
  if (sector >= count || sector >= layout.sector_numbers) return bank.failNoSuchBlock(block);

  const uint32_t command = sector << layout.number_shift | kSectorErase;
  return prepare_controller(bank, block) && bank.write(kCr1, command) && bank.write(kCr1, command | layout.start);
}

// A block whose erase would reach a neighbour is refused before the controller is touched: a block of no size, which is
// a filler or no block of the bank at all, and on the half-page controller one that is not whole pages, or whole words
// of EEPROM.
std::optional<Extent> erasable_extent(Bank& bank, int32_t block) {
  // A bank that was never detected may have no blocks either, but what it lacks is a controller.
  if (bank.info.reg_base == 0) {
    bank.failUnsupported();
    return std::nullopt;
  }
  const uint32_t size = f2_block_size(bank.bi, block);
  if (size == 0) {
    bank.failNoSuchBlock(block);
    return std::nullopt;
  }
  if (bank.info.variant != kHalfPageVariant) return Extent{.size = size};
  const std::optional<uint64_t> address = bank.blockAddress(block);
  if (!address || !is_whole_units(bank, block, *address, size)) return std::nullopt;
  return Extent{.address = *address, .size = size};
}

bool start_erase(Bank& bank, int32_t block, Extent extent) {
  switch (bank.info.variant) {
    case kPageVariant: return erase_by_address(bank, block);
    case kSectorVariant: return erase_by_number(bank, block, sector_number(block), sector_controller::kSectorNumbers);
    case kDoubleWordVariant: return erase_by_number(bank, block, block, double_word_controller::kPageNumbers);
    case kHalfPageVariant: return erase_by_writing(bank, block, extent);
    case kFlashWordVariant: return erase_flash_word_sector(bank, block);
    default: return bank.failUnsupported();
  }
}

// The timer is the host's, and a bank has only one: a block is not timed while another is.
bool erase_timed_out(Bank& bank, int32_t block) {
  const int32_t limit = get_block_erase_timeout_s(bank.bi);
  if (limit <= 0) return false;
  const int32_t timed_block = get_timed_block(bank.bi);
  if (timed_block == kNoBlock) {
    start_block_timer(bank.bi, block);
    return false;
  }
  if (timed_block != block || block_erase_elapsed_s(bank.bi, block) <= limit) return false;

  bank.error.fail(kFailed, "Block %d erase timed out", block);
  start_block_timer(bank.bi, kNoBlock);
  return true;
}

// With this controller, a status that cannot be read only means "not yet".
bool flash_word_erase_done(Bank& bank, int32_t block) {
  using namespace flash_word_controller;
  FlashError read_error;
  const auto status = static_cast<uint32_t>(target_read(bank.ti, bank.info.reg_base + kSr1, 32, &read_error));
  if (read_error.code != 0 || (status & kController.busy) != 0) return erase_timed_out(bank, block);

  bank.write(kCr1, 0);
  bank.checkStatus(status);
  return true;
}

}  // namespace

void stm32_start_block_erase(uint64_t bi, int32_t block, FlashError* err) {
  Bank bank(bi, err);
  const std::optional<Extent> extent = erasable_extent(bank, block);
  if (!extent || !open_for_writing(bank, block, err) || !start_erase(bank, block, *extent)) return;
  if (get_timed_block(bi) == kNoBlock) start_block_timer(bi, block);
}

bool stm32_block_erase_done(uint64_t bi, int32_t block, FlashError* err) {
  Bank bank(bi, err);
  if (bank.info.variant == kFlashWordVariant) return flash_word_erase_done(bank, block);
  if (bank.info.variant < kPageVariant || bank.info.variant > kFlashWordVariant) {
    bank.failUnsupported();
    return true;
  }

  const std::optional<uint32_t> status = bank.read(bank.controller.sr);
  if (status && (*status & bank.controller.busy) != 0) return erase_timed_out(bank, block);
  if (status && bank.checkStatus(*status)) bank.noteErased(block, true);
  return true;
}

bool stm32_block_erased(uint64_t bi, int32_t block, FlashError* err) {
  const STM32ArchInfo info = load_arch_info(bi);
  ErrorRecord error(err);
  if (info.variant != kDoubleWordVariant) return error.fail(kNotSupported, "No erase verify for stm32 variant");
  // Reading can confirm only a block that the driver erased itself; any other counts as not erased.
  if (erased_block_marked(info, block)) return error.fail(kNotSupported, "Generic erase verification required");
  return false;
}
