#include "services/flash/stm32/bank.h"

#include <algorithm>
#include <array>

#include "shared/indgensys/environment.h"

constinit decltype(stm32_wall_clock) stm32_wall_clock = [] { return gen_time(nullptr); };

namespace {

constexpr int64_t kPollLimitSeconds = 5;

struct StatusError {
  uint32_t flag = 0;
  const char* message = nullptr;
};

// One fault often raises several flags; the first row that applies names its cause.
constexpr std::array<StatusError, 10> kFlashWordErrors = {{
    {bit(17), "Write protection error"},
    {bit(21), "Inconsistency error"},
    {bit(18), "Program sequence error"},
    {bit(19), "Strobe error"},
    {bit(22), "Operation error"},
    {bit(23), "Read protection error"},
    {bit(24), "Read secure error"},
    {bit(25), "Single correction error"},
    {flash_word_controller::kDoubleEccError,
     "ECC double detection error. To recover, try erasing flash with\nProgram and Verify options disabled."},
    {bit(28), "CRC read error"},
}};

}  // namespace

Bank::Bank(uint64_t bank_handle, FlashError* err)
    : bi(bank_handle), ti(get_ti(bi)), info(load_arch_info(bi)), controller(controller_of(info.variant)), error(err) {}

std::optional<uint32_t> Bank::read(uint32_t offset) {
  const auto value = static_cast<uint32_t>(target_read(ti, info.reg_base + offset, 32, error.get()));
  return error.ok() ? std::optional(value) : std::nullopt;
}

bool Bank::write(uint32_t offset, uint32_t value) { return writeWord(info.reg_base + offset, value); }

bool Bank::writeWord(uint64_t address, uint32_t value) {
  target_write(ti, address, 32, value, error.get());
  return error.ok();
}

std::optional<uint64_t> Bank::blockAddress(int32_t block) {
  const uint64_t address = f2_block_address(bi, block);
  if (is_flash_address(static_cast<uint32_t>(address))) return address;
  failNoSuchBlock(block);
  return std::nullopt;
}

std::optional<uint32_t> Bank::awaitClear(uint32_t offset, uint32_t busy, const char* message) {
  const int64_t start = stm32_wall_clock();
  do {
    const std::optional<uint32_t> value = read(offset);
    if (!value || (*value & busy) == 0) return value;
  } while (stm32_wall_clock() - start <= kPollLimitSeconds);
  error.fail(kFailed, "%s", message);
  return std::nullopt;
}

bool Bank::requireIdle() {
  const std::optional<uint32_t> status = read(controller.sr);
  return status && ((*status & controller.busy) == 0 || error.fail(kFailed, kControllerBusy));
}

bool Bank::checkStatus(uint32_t status) {
  if (info.variant == kFlashWordVariant) {
    stm32_report_sr_error(status, error.get());
  } else if (status & controller.errors) {
    error.fail(kFailed, "Programming error SR=0x%08x", status);
  }
  return error.ok();
}

bool Bank::awaitSuccess(const char* timeout_message) {
  const std::optional<uint32_t> status = awaitClear(controller.sr, controller.busy, timeout_message);
  return status && checkStatus(*status);
}

void Bank::noteErased(int32_t block, bool erased) {
  if (info.variant != kDoubleWordVariant) return;
  mark_erased_block(info, block, erased);
  store_arch_info(bi, info);
}

void stm32_report_sr_error(uint32_t status, FlashError* err) {
  const auto* row =
      std::ranges::find_if(kFlashWordErrors, [&](const StatusError& e) { return (status & e.flag) != 0; });
  if (!err || row == kFlashWordErrors.end()) return;
  *err = {};
  err->setIfClean(kFailed, row->message);
}
