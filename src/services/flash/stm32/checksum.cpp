#include "services/flash/agents/block_crc.h"
#include "services/flash/stm32/bank.h"
#include "services/flash/stm32/driver.h"

uint32_t stm32_block_crc(uint64_t bi, int32_t block, FlashError* err) {
  using namespace flash_word_controller;
  const STM32ArchInfo info = load_arch_info(bi);
  if (info.variant == kDoubleWordVariant) return host_block_crc(bi, block, err);

  const uint32_t crc = agent_block_crc(bi, block, err);
  // A read of cells that are beyond correction faults, and the controller knows why.
  if (info.variant == kFlashWordVariant && err && err->code == kFailed) {
    stm32_report_sr_error(target_read(get_ti(bi), info.reg_base + kSr1, 32, nullptr) & kDoubleEccError, err);
  }
  return crc;
}
