#include "services/flash/stm32/unlock.h"

#include <optional>

#include "services/flash/stm32/bank.h"

namespace {

// Older hosts assume that erased flash reads as 0xFF.
constexpr int32_t kFirstHostWithErasedValue = 3;

// After its first key a lock accepts only the second, so if that one got lost, the next attempt to unlock would lock
// the controller until reset. This is no second chance for the operation, which has failed already.
void finish_key_sequence(const Bank& failed, const Lock& lock) {
  FlashError err;
  const uint64_t control = target_read(failed.ti, failed.info.reg_base + lock.guarded, 32, &err);
  if (err.code != 0 || (control & lock.locked) == 0) return;
  target_write(failed.ti, failed.info.reg_base + lock.keyr, 32, lock.keys[1], &err);
}

bool open_lock(Bank& bank, const Lock& lock) {
  const std::optional<uint32_t> control = bank.read(lock.guarded);
  if (!control) return false;
  if ((*control & lock.locked) == 0) return true;

  if (!bank.write(lock.keyr, lock.keys[0])) return false;
  if (!bank.write(lock.keyr, lock.keys[1])) finish_key_sequence(bank, lock);
  return bank.error.ok();
}

bool unlock_half_page_controller(Bank& bank, bool errors_are_reported) {
  if (svc_flash_version() < kFirstHostWithErasedValue) {
    if (bank.info.eeprom && errors_are_reported) {
      return bank.error.fail(kFailed, "IDE version does not support programming STM32L1 EEPROM");
    }
    print_target_string(bank.ti, true,
                        "Warning: Erase verify is not available with this version of\n"
                        "QUIRN. If the program option is cleared, also clear the verify\noption.\n",
                        false);
  }
  set_erased_val(bank.bi, 0);
  return open_lock(bank, bank.controller.lock) && open_lock(bank, half_page_controller::kProgramLock);
}

bool unlock_flash_word_controller(Bank& bank) {
  target_regwrite(bank.ti, "PRIMASK", 1, false, nullptr);
  return bank.clearErrorFlags() && open_lock(bank, bank.controller.lock);
}

// A set bit for each protection group that holds one of the bank's blocks, as far as there are bits.
uint32_t bits_for_blocks(uint32_t count) {
  const uint32_t per_bit = flash_word_controller::sector_layout(count).sectors_per_protection_bit;
  const uint32_t groups = (count + per_bit - 1) / per_bit;
  return groups >= 32 ? UINT32_MAX : bit(static_cast<int>(groups)) - 1;
}

// False also when the question could not be answered.
bool is_protected(Bank& bank, int32_t block) {
  using namespace flash_word_controller;
  if (bank.info.variant != kFlashWordVariant) return false;
  const uint32_t count = f2_block_count(bank.bi);
  const auto sector = static_cast<uint32_t>(block);
  if (sector >= count) return bank.failNoSuchBlock(block);

  const std::optional<uint32_t> writable = bank.read(kWpsnCur1);
  return writable && (*writable >> sector / sector_layout(count).sectors_per_protection_bit % 32 & 1) == 0;
}

// Sectors that the geometry leaves out keep the protection that they have, unless they share a bit with one of its.
bool remove_protection(Bank& bank) {
  using namespace flash_word_controller;
  if (!open_lock(bank, kOptionLock)) return false;
  const std::optional<uint32_t> writable = bank.read(kWpsnCur1);
  return writable && bank.write(kWpsnPrg1, *writable | bits_for_blocks(f2_block_count(bank.bi))) &&
         bank.write(kOptcr, kOptionStart) && bank.awaitClear(kOptsrCur, kOptionBusy, kEraseTimedOut);
}

}  // namespace

bool stm32_unlock(uint64_t bi, FlashError* err) {
  Bank bank(bi, err);
  bool opened = false;
  switch (bank.info.variant) {
    case kHalfPageVariant: opened = unlock_half_page_controller(bank, err != nullptr); break;
    case kFlashWordVariant: opened = unlock_flash_word_controller(bank); break;
    default: opened = open_lock(bank, bank.controller.lock);
  }
  if (opened) mark_bank_setup(bi);
  return opened;
}

bool stm32_block_locked(uint64_t bi, int32_t block, FlashError* err) {
  Bank bank(bi, err);
  return is_protected(bank, block);
}

bool stm32_check_protection(uint64_t bi, int32_t block, FlashError* err) {
  Bank bank(bi, err);
  if (!is_protected(bank, block)) return bank.error.ok();
  if (!unlock_blocks_enabled(bi)) return bank.error.fail(kBlockLocked, "Block %d locked", block);
  if (remove_protection(bank) && is_protected(bank, block)) bank.error.fail(kBlockLocked, kUnableToUnlock, block);
  return bank.error.ok();
}

bool open_for_writing(Bank& bank, int32_t block, FlashError* err) {
  // No controller lies at address 0; flash does, and the keys must not go there.
  if (bank.info.reg_base == 0) return bank.failUnsupported();
  if (!is_bank_setup(bank.bi) && !stm32_unlock(bank.bi, err)) return false;
  return bank.info.variant != kFlashWordVariant || stm32_check_protection(bank.bi, block, err);
}
