// The flash controller of the F2, F4 and F7: sectors chosen by number, programmed in a selectable width.
#include <algorithm>

#include "sim/board/controller.h"

namespace sim {
namespace {

// Models a flash controller whose erase is chosen by sector number and whose stores must match a
// width set beforehand. After the keys to KEYR, writeControl() keeps mode, sector and width in
// control_, where start() and store() look them up. A refused store names the error bit of the
// rule it broke, and OPTCR reads as the option word that fits the device's layout.
enum Register : uint32_t { KEYR = 0x04, SR = 0x0C, CR = 0x10, OPTCR = 0x14 };
enum Status : uint32_t {
  EOP = bit(0),
  WRPERR = bit(4),
  PGAERR = bit(5),
  PGPERR = bit(6),
  PGSERR = bit(7),
  BSY = bit(16),
};
enum Control : uint32_t { PG = bit(0), SER = bit(1), MER = bit(2), MER2 = bit(15), STRT = bit(16), LOCK = bit(31) };
enum Option : uint32_t { nDBANK = bit(29), DB1M = bit(30) };

constexpr int kSecondBank = 16;

// On the F7 the top bits are set at the factory, and all but one have nothing to do with banks.
uint32_t option_register(const Device& device) {
  const uint32_t factory = device.family != "F7" ? 0x0FFFAAED : device.id == 0x451 ? 0xFFFFAAFD : 0xC0FFAAFD;
  // The option goes on top of the factory word: 0x0FFFAAED with bit 30 set reads as 0x4FFFAAED,
  // and 0xFFFFAAFD with bit 29 cleared as 0xDFFFAAFD.
  if (device.option == "DB1M=1") return factory | DB1M;
  if (device.option == "nDBANK=0") return factory & ~nDBANK;
  return factory;
}

class Variant2 final : public Controller {
 public:
  Variant2(ChipState& chip, const DeviceBank& bank) : Controller(chip, bank, {BSY, EOP, WRPERR}) {}

  uint32_t readRegister(uint32_t offset) override {
    switch (offset) {
      case SR: return pollStatus();
      case CR: return lock_.locked() ? control_ | LOCK : control_;
      case OPTCR: return option_register(chip_.device);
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
    if (lock_.locked() || mode() != PG) return refuse(PGSERR, "a store outside programming mode", address);
    // Width is tested before alignment, so a store of the wrong size reports PGPERR even when its
    // address is unaligned too.
    if (size != storeSize()) return refuse(PGPERR, "a store of another width than PSIZE", address);
    if (address % size != 0) return refuse(PGAERR, "an unaligned store", address);
    program(address, size, value);
    return true;
  }

 private:
  uint32_t mode() const { return control_ & (PG | SER | MER | MER2); }
  uint32_t sector() const { return field(control_, 7, 3); }
  // A double word crosses the bus as two words.
  uint32_t storeSize() const { return std::min(uint32_t{1} << field(control_, 9, 8), uint32_t{4}); }

  void writeControl(uint32_t value) {
    if (!acceptsControl(value)) return;
    control_ = value & ~(STRT | LOCK);
    if (value & STRT) start();
    if (value & LOCK) lock_.lock();
  }

  void start() {
    // Either mass erase bit wins over SER when both are set.
    if (mode() & (MER | MER2)) return eraseHalves(kSecondBank, mode() & MER, mode() & MER2);
    if (mode() != SER) {
      refuse(PGSERR, "a start outside erase mode", control_);
      return;
    }
    // A number that no block has, as in the jump between two halves, gives null. WRPERR is raised
    // for it before the null goes on to eraseBlock() together with the number.
    const DeviceBlock* block = bank_.blockNumbered(sector());
    if (!block) raise(WRPERR);
    eraseBlock(block, sector());
  }
};

}  // namespace

Controllers make_variant2_controllers(ChipState& chip) { return controller_per_flash_bank<Variant2>(chip); }

}  // namespace sim
