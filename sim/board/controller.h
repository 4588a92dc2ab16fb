// What the five kinds of flash controller have in common. Each has a source file of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "sim/board/chip_state.h"

namespace sim {

constexpr uint32_t bit(int position) { return uint32_t{1} << position; }

// The value of bits `high` down to `low`.
constexpr uint32_t field(uint32_t word, int high, int low) { return (word >> low) & (bit(high - low + 1) - 1); }

// A lock that opens to two keys in a row. Anything else is a bus error, and jams it until reset.
class KeyLock {
 public:
  struct Keys {
    uint32_t first = 0;
    uint32_t second = 0;
  };
  static constexpr Keys kControlKeys{0x45670123, 0xCDEF89AB};

  KeyLock(ChipState& chip, Keys keys) : chip_(chip), keys_(keys) {}

  bool locked() const { return state_ != State::open; }
  bool writeKey(uint32_t key);  // False is a bus error.
  void lock();
  void reset() { state_ = State::closed; }

 private:
  enum class State { closed, half_open, open, jammed };

  ChipState& chip_;
  Keys keys_;
  State state_ = State::closed;
};

// The passing of time in an operation, which is measured in reads of the status register.
class Activity {
 public:
  explicit Activity(Conditions& conditions) : conditions_(conditions) {}

  // False when the chip hangs, and the operation must have no effect.
  bool start(int polls);
  bool busy() const { return polls_left_ > 0 || conditions_.stay_busy; }
  // As busy(), and lets time pass.
  bool poll();
  void finish() { polls_left_ = 0; }

 private:
  Conditions& conditions_;
  int polls_left_ = 0;
};

class Controller {
 public:
  virtual ~Controller() = default;

  const DeviceBank& bank() const { return bank_; }
  uint32_t registers() const { return bank_.registers; }

  // Word accesses at an offset from registers(), and a store to an existing cell. False is a bus error.
  virtual uint32_t readRegister(uint32_t offset) = 0;
  virtual bool writeRegister(uint32_t offset, uint32_t value) = 0;
  virtual bool store(uint32_t address, uint32_t size, uint32_t value) = 0;

  virtual void reset();
  virtual void protect(uint32_t address, bool on);
  virtual bool isProtected(uint32_t address) const;
  virtual void onUnreadableCell() {}
  void raise(uint32_t flags) { flags_ |= flags; }

 protected:
  // The status bits that every controller has, each in its own place.
  struct StatusBits {
    uint32_t busy = 0;
    uint32_t done = 0;
    uint32_t write_protected = 0;
  };

  Controller(ChipState& chip, const DeviceBank& bank, StatusBits bits, KeyLock::Keys keys = KeyLock::kControlKeys)
      : chip_(chip), bank_(bank), lock_(chip, keys), activity_(chip.conditions), bits_(bits) {}

  uint32_t pollStatus();

  // Whether a write to the control register takes effect.
  bool acceptsControl(uint32_t value);

  // Records a broken rule and raises the flags. Returns true, for a store that is dropped without a bus error.
  bool refuse(uint32_t flags, const char* rule, uint32_t culprit);
  bool noSuchRegister(uint32_t offset);

  // These start the operation, unless write protection forbids it. Programming only moves bits away from erased.
  void erase(std::span<const DeviceBlock> blocks);
  void program(uint32_t address, std::span<const uint8_t> bytes);
  void program(uint32_t address, uint32_t size, uint64_t value);
  // As erase(), and records that there is no such block when given null.
  void eraseBlock(const DeviceBlock* block, uint32_t culprit);
  // Mass erase of the blocks numbered below `second_half`, of the others, or of both.
  void eraseHalves(int second_half, bool first, bool second);

  bool isErased(uint32_t address, uint32_t size) const;

  // Whether an operation on the cell may go ahead; if so, it has begun.
  bool begin(uint32_t address, int polls);

  ChipState& chip_;
  const DeviceBank& bank_;
  KeyLock lock_;
  Activity activity_;
  uint32_t control_ = 0;  // Without the lock and start bits.
  uint32_t flags_ = 0;

 private:
  uint32_t blockStart(uint32_t address) const;

  StatusBits bits_;
  std::set<uint32_t> protected_blocks_;
};

using Controllers = std::vector<std::unique_ptr<Controller>>;

// One controller for each set of registers.
Controllers make_variant1_controllers(ChipState& chip);
Controllers make_variant2_controllers(ChipState& chip);
Controllers make_variant3_controllers(ChipState& chip);
Controllers make_variant4_controllers(ChipState& chip);
Controllers make_variant5_controllers(ChipState& chip);

template <typename Kind, typename... Arguments>
Controllers controller_per_flash_bank(ChipState& chip, const Arguments&... arguments) {
  Controllers controllers;
  for (const DeviceBank& bank : chip.device.banks) {
    if (!bank.eeprom) controllers.push_back(std::make_unique<Kind>(chip, bank, arguments...));
  }
  return controllers;
}

}  // namespace sim
