// The flash controller of the F0, F1 and F3: pages chosen by address, programmed in half-words.
#include "sim/board/controller.h"

namespace sim {
namespace {

// Models a flash controller as registers and a store handler that share control_, lock_ and the
// status flags. The keys go to KEYR first, then the mode to CR; with STRT set, writeControl() goes
// on to start(), which erases the whole bank or the page whose address is in AR, so AR has to be
// written before that. With PG as the one mode bit set, store() programs aligned half-words.
enum Register : uint32_t { KEYR = 0x04, SR = 0x0C, CR = 0x10, AR = 0x14 };
enum Status : uint32_t { BSY = bit(0), PGERR = bit(2), WRPRTERR = bit(4), EOP = bit(5) };
enum Control : uint32_t { PG = bit(0), PER = bit(1), MER = bit(2), STRT = bit(6), LOCK = bit(7) };

class Variant1 final : public Controller {
 public:
  Variant1(ChipState& chip, const DeviceBank& bank) : Controller(chip, bank, {BSY, EOP, WRPRTERR}) {}

  uint32_t readRegister(uint32_t offset) override {
    switch (offset) {
      case SR: return pollStatus();
      case CR: return lock_.locked() ? control_ | LOCK : control_;
      case AR: return address_;
      default: return 0;
    }
  }

  bool writeRegister(uint32_t offset, uint32_t value) override {
    switch (offset) {
      case KEYR: return lock_.writeKey(value);
      // A 1 clears its flag and a 0 leaves it alone: with the flags at 0x24, writing 0x20 leaves
      // 0x04.
      case SR: flags_ &= ~value; return true;
      case CR: writeControl(value); return true;
      case AR:
        if (activity_.busy()) return refuse(0, "a write to the address register during an operation", value);
        address_ = value;
        return true;
      default: return noSuchRegister(offset);
    }
  }

  bool store(uint32_t address, uint32_t size, uint32_t value) override {
    if (lock_.locked() || mode() != PG) return busError("a store outside programming mode", address);
    if (size != 2 || address % 2 != 0) return busError("a store that is not an aligned half-word", address);
    // Zero may go over cells that hold data, since it only clears bits. A protected address skips
    // this test and goes on to program(), so it does not end in PGERR.
    if (value != 0 && !isProtected(address) && !isErased(address, size)) {
      return refuse(PGERR, "programming of cells that are not erased", address);
    }
    program(address, size, value);
    return true;
  }

  void reset() override {
    Controller::reset();
    address_ = 0;
  }

 private:
  uint32_t mode() const { return control_ & (PG | PER | MER); }

  bool busError(const char* rule, uint32_t address) {
    chip_.violation(rule, address);
    return false;
  }

  void writeControl(uint32_t value) {
    if (!acceptsControl(value)) return;
    // STRT and LOCK act once and are not kept. The lock comes last, so that one write can start an
    // erase and lock behind it.
    control_ = value & ~(STRT | LOCK);
    if (value & STRT) start();
    if (value & LOCK) lock_.lock();
  }

  void start() {
    if (mode() & MER) return erase(bank_.blocks);
    if (mode() == PER) return eraseBlock(bank_.blockAt(address_), address_);
    chip_.violation("a start outside erase mode", control_);
  }

  uint32_t address_ = 0;
};

}  // namespace

Controllers make_variant1_controllers(ChipState& chip) { return controller_per_flash_bank<Variant1>(chip); }

}  // namespace sim
