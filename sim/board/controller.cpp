/*
 * Carries out what the flash controllers share: unlocking by keys, simulated time, write
 * protection, and the erasing and programming of cells. An operation changes the cells at once
 * when it starts; only the status register pretends that it takes time, by showing busy for a
 * number of polls. Everything that changes cells passes through begin(), which checks protection
 * and whether the chip hangs.
 */
#include "sim/board/controller.h"

#include <algorithm>
#include <array>
#include <bit>

namespace sim {

bool KeyLock::writeKey(uint32_t key) {
  if (chip_.conditions.stay_locked && locked()) return true;
  if (state_ == State::closed && key == keys_.first) {
    state_ = State::half_open;
    return true;
  }
  if (state_ == State::half_open && key == keys_.second) {
    state_ = State::open;
    return true;
  }
  chip_.violation(locked() ? "a wrong key" : "a key for an open lock", key);
  // A jammed lock ignores lock() and refuses even the right keys, so only reset() brings it back.
  state_ = State::jammed;
  return false;
}

void KeyLock::lock() {
  if (state_ == State::open) state_ = State::closed;
}

bool Activity::start(int polls) {
  if (conditions_.hang_on_next_start) {
    // The hang is used up here, but stay_busy remains set, and neither finish() nor a controller
    // reset clears it.
    conditions_.hang_on_next_start = false;
    conditions_.stay_busy = true;
  }
  if (conditions_.stay_busy) return false;
  polls_left_ = polls;
  return true;
}

bool Activity::poll() {
  // Taken before the count drops, so a start with 3 polls gives exactly three busy reads and then
  // an idle one.
  const bool was_busy = busy();
  if (polls_left_ > 0) --polls_left_;
  return was_busy;
}

// Write protection outlasts a reset, as do the test's conditions.
void Controller::reset() {
  lock_.reset();
  activity_.finish();
  control_ = 0;
  flags_ = 0;
}

void Controller::protect(uint32_t address, bool on) {
  if (on) {
    protected_blocks_.insert(blockStart(address));
  } else {
    protected_blocks_.erase(blockStart(address));
  }
}

bool Controller::isProtected(uint32_t address) const {
  return !protected_blocks_.empty() && protected_blocks_.contains(blockStart(address));
}

// begin() raises the done flag at the start, so it has to be hidden while the operation still
// shows as busy.
uint32_t Controller::pollStatus() { return activity_.poll() ? (flags_ & ~bits_.done) | bits_.busy : flags_; }

bool Controller::acceptsControl(uint32_t value) {
  if (lock_.locked()) {
    chip_.violation("a write to the locked control register", value);
    return false;
  }
  if (activity_.busy()) {
    chip_.violation("a write to the control register during an operation", value);
    activity_.finish();  // The bus is held up until then.
  }
  return true;
}

bool Controller::refuse(uint32_t flags, const char* rule, uint32_t culprit) {
  raise(flags);
  chip_.violation(rule, culprit);
  return true;
}

bool Controller::noSuchRegister(uint32_t offset) {
  return refuse(0, "a write to a register that takes none", registers() + offset);
}

void Controller::erase(std::span<const DeviceBlock> blocks) {
  // One protected block stops the whole erase, before any cell has changed.
  if (std::ranges::any_of(blocks, [&](const DeviceBlock& block) { return isProtected(block.address); })) {
    return raise(bits_.write_protected);
  }
  if (blocks.empty() || !begin(blocks.front().address, chip_.conditions.erase_polls)) return;

  std::optional<uint32_t>& unreadable = chip_.conditions.unreadable;
  for (const DeviceBlock& block : blocks) {
    std::ranges::fill(chip_.cells.at(block.address, block.size), chip_.device.erased_value);
    // Erasing the block that holds the unreadable byte makes it readable again.
    if (unreadable && *unreadable - block.address < block.size) unreadable.reset();
  }
}

void Controller::program(uint32_t address, std::span<const uint8_t> bytes) {
  if (!begin(address, chip_.conditions.program_polls)) return;
  // Programming 0x3C over 0xF0 gives 0x30 where erased cells are 0xFF, and 0xFC where they are
  // 0x00.
  const bool erased_is_zero = chip_.device.erased_value == 0;
  uint8_t* cell = chip_.cells.at(address, bytes.size()).data();
  for (const uint8_t byte : bytes) {
    *cell = erased_is_zero ? *cell | byte : *cell & byte;
    ++cell;
  }
}

void Controller::program(uint32_t address, uint32_t size, uint64_t value) {
  static_assert(std::endian::native == std::endian::little);
  const auto bytes = std::bit_cast<std::array<uint8_t, sizeof value>>(value);
  program(address, std::span(bytes).first(size));
}

void Controller::eraseBlock(const DeviceBlock* block, uint32_t culprit) {
  if (!block) return chip_.violation("an erase of a block that does not exist", culprit);
  erase({block, 1});
}

void Controller::eraseHalves(int second_half, bool first, bool second) {
  // Needs blocks sorted by number. With sectors 0 to 7 and 16 to 23, a second_half of 16 splits
  // the list after sector 7; if neither half is chosen, the range is empty and erase() does
  // nothing.
  const auto middle = std::ranges::lower_bound(bank_.blocks, second_half, {}, &DeviceBlock::number);
  erase({first ? bank_.blocks.begin() : middle, second ? bank_.blocks.end() : middle});
}

bool Controller::isErased(uint32_t address, uint32_t size) const {
  // A range that does not exist has no cells to count, so it is not reported as erased.
  return std::ranges::count(chip_.cells.at(address, size), chip_.device.erased_value) == size;
}

bool Controller::begin(uint32_t address, int polls) {
  if (isProtected(address)) {
    raise(bits_.write_protected);
    return false;
  }
  if (!activity_.start(polls)) return false;
  raise(bits_.done);
  return true;
}

// Protection is stored by block start, so any address in a block stands for all of it. An address
// outside every bank stands for itself.
uint32_t Controller::blockStart(uint32_t address) const {
  for (const DeviceBank& bank : chip_.device.banks) {
    if (const DeviceBlock* block = bank.blockAt(address)) return block->address;
  }
  return address;
}

}  // namespace sim
