// Programming through the host, without an agent.
#include "services/flash/stm32/bank.h"
#include "services/flash/stm32/driver.h"
#include "services/flash/stm32/unlock.h"

namespace {

using namespace page_controller;

constexpr int64_t kWaitSeconds = 2;

bool check_request(Bank& bank, uint64_t start, int32_t count) {
  if (count % 2 != 0) return bank.error.fail(kBadRequest, "The flash program buffer is not a multiple of 16 bits");
  return start % 2 == 0 || bank.error.fail(kBadRequest, "The programming address is not aligned to 16 bits");
}

// Whatever goes wrong on the way, reading the value back is what decides.
bool program_half_word(Bank& bank, uint64_t address, uint16_t value) {
  bank.write(kCr, kProgram);
  target_write(bank.ti, address, 16, value, bank.error.get());
  const int64_t start = stm32_wall_clock();
  while (stm32_wall_clock() - start < kWaitSeconds && (bank.read(kSr).value_or(0) & kController.busy) != 0) continue;
  if (target_read(bank.ti, address, 16, bank.error.get()) == value) return true;

  const bool not_erased = (bank.read(kSr).value_or(0) & kNotErased) != 0;
  return bank.error.fail(
      kFailed, not_erased ? "Aborted because 0x%.8I64x was not erased" : "Unknown programming error at 0x%.8I64x",
      address);
}

}  // namespace

void stm32_program_direct(uint64_t bi, int32_t block, const uint8_t* data, uint64_t start, int32_t count,
                          FlashError* err) {
  Bank bank(bi, err);
  if (bank.info.variant > kPageVariant) {
    bank.error.fail(kNotSupported, "Direct programming not supported for this STM32 variant");
    return;
  }
  if (!open_for_writing(bank, block, err) || !check_request(bank, start, count) || !bank.requireIdle()) return;

  for (int32_t i = 0; i < count; i += 2) {
    if (!program_half_word(bank, start + i, static_cast<uint16_t>(data[i] | data[i + 1] << 8))) return;
  }
}
