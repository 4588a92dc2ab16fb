// The flash controller of the H7: one for each bank, with a write buffer, a queue, and protection that can be changed.
#include <array>
#include <memory>
#include <vector>

#include "sim/board/controller.h"

namespace sim {
namespace {

// Models one flash controller per bank that collects stores in a buffer and programs a whole flash
// word once each byte of it has arrived. Each Variant5 has its own lock, control bits and buffer,
// while all of them share one Options object holding the option lock, the option activity and the
// protection of both banks. Protection changes in two steps: WPSN_PRG takes the wanted bits, and
// OPTSTART in OPTCR makes them current. A Flavour supplies the bit positions and sizes that differ
// between large and small sectors, so the same code serves both.
enum Register : uint32_t {
  KEYR = 0x04,
  OPTKEYR = 0x08,
  CR = 0x0C,
  SR = 0x10,
  CCR = 0x14,
  OPTCR = 0x18,
  OPTSR_CUR = 0x1C,
  WPSN_CUR = 0x38,
  WPSN_PRG = 0x3C,
};
enum Status : uint32_t {
  BSY = bit(0),
  WBNE = bit(1),
  QW = bit(2),
  EOP = bit(16),
  WRPERR = bit(17),
  PGSERR = bit(18),
  STRBERR = bit(19),
  INCERR = bit(21),
  DBECCERR = bit(26),
};
enum Control : uint32_t { LOCK = bit(0), PG = bit(1), SER = bit(2), BER = bit(3) };
enum Option : uint32_t { OPTLOCK = bit(0), OPTSTART = bit(1), OPT_BUSY = bit(0) };

constexpr KeyLock::Keys kOptionKeys{0x08192A3B, 0x4C5D6E7F};

// What depends on the size of the sectors.
struct Flavour {
  // The same bit means different things in the two layouts: bit 7 starts an erase with large
  // sectors but is part of the sector number with small ones.
  uint32_t start_bit = 0;
  int sector_high = 0;
  int sector_low = 0;
  uint32_t word_bytes = 0;
  int sectors_per_protection_bit = 0;
  uint32_t protection_bits = 0;
};

constexpr Flavour kLargeSectors{bit(7), 10, 8, 32, 1, 0xFF};
constexpr Flavour kSmallSectors{bit(5), 12, 6, 16, 4, 0xFFFFFFFF};

// A 0 bit protects.
struct Protection {
  uint32_t current = 0;
  uint32_t to_program = 0;
};

// There is one set of options, which shows in the registers of both banks.
struct Options {
  // Both banks begin with all their protection bits at 1, which leaves every sector open to
  // writing.
  Options(ChipState& chip, const Flavour& flavour) : lock(chip, kOptionKeys), activity(chip.conditions) {
    banks.fill({flavour.protection_bits, flavour.protection_bits});
  }

  KeyLock lock;
  Activity activity;
  std::array<Protection, 2> banks{};
};

class Variant5 final : public Controller {
 public:
  Variant5(ChipState& chip, const DeviceBank& bank, const Flavour& flavour, const std::shared_ptr<Options>& options)
      : Controller(chip, bank, {BSY | QW, EOP, WRPERR}),
        flavour_(flavour),
        options_(options),
        protection_(options->banks[bank.base == kFlashBase ? 0 : 1]),
        buffer_(flavour.word_bytes) {}

  uint32_t readRegister(uint32_t offset) override {
    switch (offset) {
      case CR: return lock_.locked() ? control_ | LOCK : control_;
      // WBNE shows that a flash word has been begun but not completed, which a caller would
      // otherwise wait on in vain.
      case SR: return buffered_ != 0 ? pollStatus() | WBNE : pollStatus();
      case OPTCR: return options_->lock.locked() ? OPTLOCK : 0U;
      case OPTSR_CUR: return options_->activity.poll() ? OPT_BUSY : 0U;
      case WPSN_CUR: return protection_.current;
      case WPSN_PRG: return protection_.to_program;
      default: return 0;
    }
  }

  bool writeRegister(uint32_t offset, uint32_t value) override {
    switch (offset) {
      case KEYR: return lock_.writeKey(value);
      case OPTKEYR: return options_->lock.writeKey(value);
      case CR: writeControl(value); return true;
      case CCR: flags_ &= ~value; return true;
      case OPTCR:
      case WPSN_PRG: return writeOption(offset, value);
      default: return noSuchRegister(offset);
    }
  }

  bool store(uint32_t address, uint32_t size, uint32_t value) override {
    if (lock_.locked() || !(control_ & PG)) return refuse(PGSERR, "a store outside programming mode", address);
    if (address % size != 0) return refuse(INCERR, "an unaligned store", address);

    const uint32_t position = address % flavour_.word_bytes;
    // A partly filled buffer accepts stores only to its own flash word. A store elsewhere is lost
    // together with the bytes collected so far, so the word has to be started again.
    if (buffered_ != 0 && address - position != buffer_address_) {
      buffered_ = 0;
      return refuse(INCERR, "a store to another flash word before the last was complete", address);
    }
    buffer_address_ = address - position;
    // One bit for each byte stored: a word at position 8 gives (16 - 1) << 8 = 0xF00.
    const uint32_t strobes = (bit(size) - 1) << position;
    if (buffered_ & strobes) refuse(STRBERR, "a second store to a byte of the write buffer", address);
    buffered_ |= strobes;
    for (uint32_t i = 0; i < size; ++i) buffer_[position + i] = value >> (8 * i);

    // The full mask is 0xFFFF for 16-byte flash words. For 32-byte ones the shift is 0 and all 32
    // bits must be set. The order of the stores within the word does not matter.
    if (buffered_ == UINT32_MAX >> (32 - flavour_.word_bytes)) {
      program(buffer_address_, buffer_);
      buffered_ = 0;
    }
    return true;
  }

  void reset() override {
    Controller::reset();
    // The option lock and activity are shared, so resetting one bank's controller resets them for
    // the other as well.
    options_->lock.reset();
    options_->activity.finish();
    // Bits that were written but never started are forgotten; those already current survive.
    protection_.to_program = protection_.current;
    buffered_ = 0;
  }

  void protect(uint32_t address, bool on) override {
    // Sets both values at once, without keys or OPTSTART, so that a later option start does not
    // bring back the old state.
    const uint32_t others = protection_.current & ~protectionBit(address);
    protection_.current = protection_.to_program = on ? others : others | protectionBit(address);
  }

  bool isProtected(uint32_t address) const override { return !(protection_.current & protectionBit(address)); }

  void onUnreadableCell() override { raise(DBECCERR); }

 private:
  uint32_t protectionBit(uint32_t address) const {
    // With 8 KB sectors and four to a bit, offset 0x12000 lies in sector 9, and 9 / 4 gives bit 2.
    // Sectors 8 to 11 are thus protected together.
    return bit((address - bank_.base) / bank_.blocks.front().size / flavour_.sectors_per_protection_bit);
  }

  // Operations queue up, so unlike the others this controller may be written to while it is busy.
  void writeControl(uint32_t value) {
    if (lock_.locked()) return chip_.violation("a write to the locked control register", value);
    control_ = value & ~(flavour_.start_bit | LOCK);
    // Leaving programming mode throws away an unfinished flash word.
    if (!(value & PG)) buffered_ = 0;
    if (value & flavour_.start_bit) start();
    if (value & LOCK) lock_.lock();
  }

  void start() {
    // BER is looked at first, so a bank erase wins when SER is set too.
    if (control_ & BER) return erase(bank_.blocks);
    if (!(control_ & SER)) return chip_.violation("a start outside erase mode", control_);
    const uint32_t sector = field(control_, flavour_.sector_high, flavour_.sector_low);
    eraseBlock(bank_.blockNumbered(sector), sector);
  }

  bool writeOption(uint32_t offset, uint32_t value) {
    if (options_->lock.locked()) return refuse(0, "a write to a locked option register", registers() + offset);
    if (offset == WPSN_PRG) {
      // Bits that this layout does not have are dropped, so with large sectors only the low eight
      // count.
      protection_.to_program = value & flavour_.protection_bits;
      return true;
    }
    if ((value & OPTSTART) && options_->activity.start(chip_.conditions.erase_polls) &&
        !chip_.conditions.freeze_options) {
      // One start applies the pending bits of both banks, whichever bank's OPTCR was written. With
      // freeze_options the activity still starts, but the current bits stay as they were.
      for (Protection& bank : options_->banks) bank.current = bank.to_program;
    }
    if (value & OPTLOCK) options_->lock.lock();
    return true;
  }

  // Held by reference, so it must outlive the controller; the two constants above do.
  const Flavour& flavour_;
  std::shared_ptr<Options> options_;
  // Points into the object that options_ keeps alive.
  Protection& protection_;
  std::vector<uint8_t> buffer_;
  uint32_t buffer_address_ = 0;
  uint32_t buffered_ = 0;  // One bit for each byte of the buffer that was stored.
};

}  // namespace

Controllers make_variant5_controllers(ChipState& chip) {
  // The size of the first block decides the layout for the whole chip.
  const bool small = chip.device.banks.front().blocks.front().size == 8 * 1024;
  const Flavour& flavour = small ? kSmallSectors : kLargeSectors;
  // Options is created once here and handed on, which is what makes the controllers share it.
  return controller_per_flash_bank<Variant5>(chip, flavour, std::make_shared<Options>(chip, flavour));
}

}  // namespace sim
