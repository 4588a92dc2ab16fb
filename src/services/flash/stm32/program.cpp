// Programming from a buffer in the target's RAM.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "services/flash/agents/agent_images.h"
#include "services/flash/agents/run_agent.h"
#include "services/flash/stm32/bank.h"
#include "services/flash/stm32/driver.h"
#include "services/flash/stm32/unlock.h"

namespace {

// Not the agents' lengths: hosts place their buffer by these, and the larger leaves room for a stack.
constexpr int32_t kAgentArea = 62;
constexpr int32_t kFlashWordAgentArea = 122;
constexpr uint64_t kAgentStackBytes = 16;

constexpr uint32_t kHalfWord = 2;
constexpr uint32_t kWord = 4;
constexpr uint32_t kDoubleWord = 8;
constexpr uint32_t kFlashWord = 32;
constexpr uint32_t kLargestEepromBlock = 8192;

struct Transfer {
  uint32_t length() const { return static_cast<uint32_t>(buf_end - buf_start); }
  bool isMultipleOf(uint32_t unit) const { return buf_end >= buf_start && length() % unit == 0; }

  uint64_t buf_start = 0;
  uint64_t buf_end = 0;
  uint64_t flash_start = 0;
};

bool fail_on_length(Bank& bank, uint32_t unit) {
  return bank.error.fail(kBadRequest, "The flash program buffer is not a multiple of %d bits", unit * 8);
}

bool check_units(Bank& bank, const Transfer& transfer, uint32_t unit) {
  if (!transfer.isMultipleOf(unit)) return fail_on_length(bank, unit);
  return transfer.flash_start % unit == 0 ||
         bank.error.fail(kBadRequest, "The programming address is not aligned to %d bits", unit * 8);
}

// False also when there is nothing to do: an agent looks for its end only after a store, and would run on and on.
bool prepare_for_agent(Bank& bank, const Transfer& transfer, uint32_t unit) {
  return check_units(bank, transfer, unit) && transfer.length() != 0 && bank.requireIdle() && bank.clearErrorFlags();
}

// The agents do not look at the error flags, so a run that reached its end may still have written nothing.
bool run_and_check(Bank& bank, AgentImage16 agent, std::span<const AgentReg> registers) {
  if (!run_agent(bank.ti, agent, registers, "r1", bank.error.get())) return false;
  const std::optional<uint32_t> status = bank.read(bank.controller.sr);
  return status && bank.checkStatus(*status);
}

// Runs an agent of the first four controllers. Only the half-page agent is told its unit.
bool copy_with_agent(Bank& bank, const Transfer& transfer, AgentImage16 agent, uint32_t control, AgentReg unit = {}) {
  const AgentReg registers[] = {{"r0", bank.info.reg_base, kAddress},
                                {"r1", transfer.flash_start, kAddress},
                                {"r2", bank.controller.busy, kValue},
                                {"r3", control, kValue},
                                {"r5", transfer.buf_start, kAddress},
                                {"r8", transfer.buf_end, kAddress},
                                unit};
  return run_and_check(bank, agent, registers);
}

bool program_page_controller(Bank& bank, const Transfer& transfer) {
  return prepare_for_agent(bank, transfer, kHalfWord) &&
         copy_with_agent(bank, transfer, kHalfWordAgent, page_controller::kProgram);
}

bool program_sector_controller(Bank& bank, const Transfer& transfer) {
  using namespace sector_controller;
  if (!prepare_for_agent(bank, transfer, kHalfWord)) return false;
  const std::optional<uint32_t> control = bank.read(kCr);
  return control && bank.write(kCr, (*control & ~kProgramSize) | kProgramHalfWords) &&
         copy_with_agent(bank, transfer, kHalfWordBreakpointAgent, numbered_erase::kProgram | kProgramHalfWords);
}

bool program_double_words(Bank& bank, const Transfer& transfer) {
  return prepare_for_agent(bank, transfer, kDoubleWord) &&
         copy_with_agent(bank, transfer, kDoubleWordAgent, numbered_erase::kProgram);
}

bool program_half_pages(Bank& bank, const Transfer& transfer) {
  using namespace half_page_controller;
  const int32_t page_bytes = bank.info.page_bytes;
  if (page_bytes <= 0 || page_bytes % (2 * kWord) != 0) return bank.error.fail(kFailed, kPageBytesInvalid);
  const uint32_t half_page = page_bytes / 2;
  if (!prepare_for_agent(bank, transfer, half_page)) return false;

  const std::optional<uint32_t> control = bank.read(kPecr);
  return control &&
         copy_with_agent(bank, transfer, kHalfPageAgent, (*control & kKeptWhileProgramming) | kProgram | kHalfPage,
                         {"r4", half_page, kValue});
}

bool program_flash_words(Bank& bank, const Transfer& transfer) {
  if (transfer.flash_start % kFlashWord != 0) {
    return bank.error.fail(kBadRequest, "The flash programming address is not aligned to the start of the buffer");
  }
  if (!transfer.isMultipleOf(kFlashWord)) return fail_on_length(bank, kFlashWord);
  if (transfer.length() == 0) return false;

  const bool small_sectors = flash_word_controller::has_small_sectors(f2_block_count(bank.bi));
  const AgentReg registers[] = {{"r0", bank.info.reg_base, kAddress},
                                {"r1", transfer.flash_start, kAddress},
                                {"r2", transfer.buf_start, kAddress},
                                {"r3", transfer.length(), kValue},
                                {"sp", transfer.buf_start - kAgentStackBytes, kAddress}};
  return bank.clearErrorFlags() && run_and_check(bank, small_sectors ? kQuadWordAgent : kFlashWordAgent, registers);
}

uint32_t little_endian_word(std::span<const uint8_t> bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
}

bool write_eeprom_words(Bank& bank, uint64_t address, std::span<const uint8_t> data) {
  using namespace half_page_controller;
  // The control register must not change while an earlier operation, such as a cut-off write, is still running.
  const std::optional<uint32_t> control =
      bank.requireIdle() && bank.clearErrorFlags() ? bank.read(kPecr) : std::nullopt;
  if (!control || !bank.write(kPecr, *control & ~kFlashModes)) return false;
  for (size_t offset = 0; offset < data.size(); offset += kWord) {
    bank.writeWord(address + offset, little_endian_word(data.subspan(offset)));
  }
  return bank.awaitSuccess(kControllerBusy);
}

// The data come from the host's copy of the block. The transfer only says which of its words are to be written; one
// that does not start inside the block stands for the block's beginning.
bool program_eeprom(Bank& bank, int32_t block, const Transfer& transfer) {
  const uint32_t size = f2_block_size(bank.bi, block);
  if (size > kLargestEepromBlock) return bank.error.fail(kFailed, "EEPROM block too large for buffer");
  std::vector<uint8_t> data(size);
  int32_t copied = 0;
  get_block_buffer(bank.bi, block, data.data(), static_cast<int32_t>(size), &copied);
  if (copied < std::ssize(data)) return bank.error.fail(kFailed, "Unknown error transferring EEPROM data");

  if (transfer.buf_end < transfer.buf_start || size % kWord != 0) return fail_on_length(bank, kWord);
  if (transfer.length() == 0) return false;
  const std::optional<uint64_t> address = bank.blockAddress(block);
  if (!address || size == 0) return bank.failNoSuchBlock(block);

  const uint64_t offset = transfer.flash_start - *address < size ? transfer.flash_start - *address : 0;
  const uint64_t begin = offset / kWord * kWord;
  const uint64_t end = std::min<uint64_t>((offset + transfer.length() + kWord - 1) / kWord * kWord, size);
  return write_eeprom_words(bank, *address + begin, std::span(data).subspan(begin, end - begin));
}

// True when something was written and all went well.
bool program(Bank& bank, int32_t block, const Transfer& transfer) {
  switch (bank.info.variant) {
    case kSectorVariant: return program_sector_controller(bank, transfer);
    case kDoubleWordVariant: return program_double_words(bank, transfer);
    case kHalfPageVariant:
      return bank.info.eeprom ? program_eeprom(bank, block, transfer) : program_half_pages(bank, transfer);
    case kFlashWordVariant: return program_flash_words(bank, transfer);
    default: return bank.info.variant > kPageVariant ? bank.failUnsupported() : program_page_controller(bank, transfer);
  }
}

}  // namespace

void stm32_copy_to_flash(uint64_t bi, int32_t block, uint64_t buf_start, uint64_t buf_end, uint64_t flash_start,
                         FlashError* err) {
  Bank bank(bi, err);
  if (open_for_writing(bank, block, err) && program(bank, block, {buf_start, buf_end, flash_start})) {
    bank.noteErased(block, false);
  }
}

int32_t stm32_agent_size(uint64_t bi) {
  return load_arch_info(bi).variant == kFlashWordVariant ? kFlashWordAgentArea : kAgentArea;
}
