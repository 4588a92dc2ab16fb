// The flash controller of the L4 and G4: pages chosen by number, programmed in pairs of words.
#include <optional>
#include <utility>

#include "sim/board/controller.h"

namespace sim {
namespace {

// Models a flash controller that takes data as two word stores and erases pages by number. store()
// holds the first word in first_word_ until its partner arrives, and only then does
// programDoubleWord() test the flags and the cells. An error flag left from earlier blocks both
// programming and erasing, so it has to be cleared through SR before the next operation.
enum Register : uint32_t { KEYR = 0x08, SR = 0x10, CR = 0x14 };
enum Status : uint32_t {
  EOP = bit(0),
  OPERR = bit(1),
  PROGERR = bit(3),
  WRPERR = bit(4),
  PGAERR = bit(5),
  SIZERR = bit(6),
  PGSERR = bit(7),
  MISERR = bit(8),
  FASTERR = bit(9),
  BSY = bit(16),
};
enum Control : uint32_t {
  PG = bit(0),
  PER = bit(1),
  MER1 = bit(2),
  MER2 = bit(15),
  STRT = bit(16),
  OPTLOCK = bit(30),
  LOCK = bit(31),
};

// EOP and BSY are left out, since a finished operation must not block the next one.
constexpr uint32_t kErrors = OPERR | PROGERR | WRPERR | PGAERR | SIZERR | PGSERR | MISERR | FASTERR;
constexpr int kSecondBank = 256;

class Variant3 final : public Controller {
 public:
  Variant3(ChipState& chip, const DeviceBank& bank) : Controller(chip, bank, {BSY, EOP, WRPERR}) {}

  uint32_t readRegister(uint32_t offset) override {
    switch (offset) {
      case SR: return pollStatus();
      // OPTLOCK reads as set whatever was written, because writeControl() never keeps it.
      case CR: return lock_.locked() ? control_ | OPTLOCK | LOCK : control_ | OPTLOCK;
      default: return 0;
    }
  }

  bool writeRegister(uint32_t offset, uint32_t value) override {
    switch (offset) {
      case KEYR: return lock_.writeKey(value);
      case SR: flags_ &= ~value; return true;
      case CR: writeControl(value); return true;
      default: return noSuchRegister(offset);
    }
  }

  bool store(uint32_t address, uint32_t size, uint32_t value) override {
    // The waiting word is taken out before any test, so a refused store also drops it and the next
    // pair has to begin anew at a multiple of 8.
    const std::optional<Word> first = std::exchange(first_word_, std::nullopt);
    if (lock_.locked() || mode() != PG) return refuse(PGSERR, "a store outside programming mode", address);
    if (size != 4) return refuse(SIZERR, "a store that is not a word", address);
    if (first ? address != first->address + 4 : address % 8 != 0) {
      return refuse(PGAERR, "a store out of place in its double word", address);
    }
    if (first) {
      // The first store becomes the low half: 0x11111111 followed by 0x22222222 gives
      // 0x2222222211111111. Widening before the shift is needed, as a 32-bit value cannot be
      // shifted by 32.
      programDoubleWord(first->address, uint64_t{value} << 32 | first->value);
    } else {
      first_word_ = {address, value};
    }
    return true;
  }

  void reset() override {
    Controller::reset();
    first_word_.reset();
  }

 private:
  struct Word {
    uint32_t address = 0;
    uint32_t value = 0;
  };

  uint32_t mode() const { return control_ & (PG | PER | MER1 | MER2); }
  // Nine bits give 0 to 511. With BKER set, page 5 reads as 256 + 5 = 261, which is how the second
  // half comes to start at kSecondBank.
  uint32_t page() const { return field(control_, 11, 3); }  // BKER and PNB together.

  // An agent does not look at the flags, so one failure brings on this one; it is no further broken rule.
  bool blockedByOldFlag() {
    if ((flags_ & kErrors) == 0) return false;
    raise(PGSERR);
    return true;
  }

  void programDoubleWord(uint32_t address, uint64_t value) {
    if (blockedByOldFlag()) return;
    // All zeros may go over used cells. A protected address passes on to program() instead of
    // ending in PROGERR.
    if (value != 0 && !isProtected(address) && !isErased(address, sizeof value)) {
      refuse(PROGERR, "programming of cells that are not erased", address);
      return;
    }
    program(address, sizeof value, value);
  }

  void writeControl(uint32_t value) {
    if (!acceptsControl(value)) return;
    control_ = value & ~(STRT | OPTLOCK | LOCK);
    // A word left waiting must not pair up with a store made after programming mode was left and
    // entered again.
    if (mode() != PG) first_word_.reset();
    if (value & STRT) start();
    if (value & LOCK) lock_.lock();
  }

  void start() {
    if (blockedByOldFlag()) return;
    if (mode() & (MER1 | MER2)) return eraseHalves(kSecondBank, mode() & MER1, mode() & MER2);
    if (mode() == PER) return eraseBlock(bank_.blockNumbered(page()), page());
    refuse(PGSERR, "a start outside erase mode", control_);
  }

  std::optional<Word> first_word_;
};

}  // namespace

Controllers make_variant3_controllers(ChipState& chip) { return controller_per_flash_bank<Variant3>(chip); }

}  // namespace sim
