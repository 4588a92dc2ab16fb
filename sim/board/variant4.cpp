// The flash controller of the L0 and L1: pages erased by a store, programmed in half pages, and data EEPROM.
#include <cstring>
#include <vector>

#include "sim/board/controller.h"

namespace sim {
namespace {

// Models a flash controller with two locks in a row, where a store either erases a page, adds to a
// half page or writes a word of EEPROM. The keys for PEKEYR come first and open EEPROM and the
// control register; those for PRGKEYR count only after that, and flash stores need both.
// writeControl() sets the mode by which store() chooses its path, and storeHalfPage() gathers
// words in half_page_ until program() can take them in one go.
enum Register : uint32_t { PECR = 0x04, PEKEYR = 0x0C, PRGKEYR = 0x10, SR = 0x18 };
enum Status : uint32_t {
  BSY = bit(0),
  EOP = bit(1),
  READY = bit(3),
  WRPERR = bit(8),
  PGAERR = bit(9),
  SIZERR = bit(10),
  NOTZEROERR = bit(16),
};
enum Control : uint32_t {
  PELOCK = bit(0),
  PRGLOCK = bit(1),
  OPTLOCK = bit(2),
  PROG = bit(3),
  ERASE = bit(9),
  FPRG = bit(10),
};

constexpr KeyLock::Keys kPeKeys{0x89ABCDEF, 0x02030405};
constexpr KeyLock::Keys kProgramKeys{0x8C9DAEBF, 0x13141516};

class Variant4 final : public Controller {
 public:
  Variant4(ChipState& chip, const DeviceBank& bank)
      : Controller(chip, bank, {BSY, EOP, WRPERR}, kPeKeys), program_lock_(chip, kProgramKeys) {}

  uint32_t readRegister(uint32_t offset) override {
    switch (offset) {
      case PECR: return control_ | OPTLOCK | (lock_.locked() ? PELOCK : 0U) | (program_lock_.locked() ? PRGLOCK : 0U);
      case SR: {
        const uint32_t status = pollStatus();
        // READY is not stored anywhere; it is simply the opposite of BSY in the same poll.
        return status & BSY ? status : status | READY;
      }
      default: return 0;
    }
  }

  bool writeRegister(uint32_t offset, uint32_t value) override {
    switch (offset) {
      case PECR: writeControl(value); return true;
      case PEKEYR: return lock_.writeKey(value);
      // While PELOCK is set the key never reaches program_lock_, yet the write counts as accepted.
      case PRGKEYR: return lock_.locked() || program_lock_.writeKey(value);  // Unheard while PELOCK is set.
      case SR: flags_ &= ~value; return true;
      default: return noSuchRegister(offset);
    }
  }

  bool store(uint32_t address, uint32_t size, uint32_t value) override {
    // This relies on the EEPROM being the last bank and lying above the flash.
    const bool eeprom = address >= chip_.device.banks.back().base;
    if (lock_.locked() || (!eeprom && program_lock_.locked())) return refuse(WRPERR, "a store while locked", address);
    if (size != 4) return refuse(SIZERR, "a store that is not a word", address);
    if (address % 4 != 0) return refuse(PGAERR, "an unaligned store", address);

    if (eeprom) return storeEeprom(address, value);
    if (mode() == (FPRG | PROG)) return storeHalfPage(address, value);
    if (mode() != (ERASE | PROG)) return refuse(WRPERR, "a store outside erase and half-page mode", address);
    // In erase mode the store only points out the page, so any aligned word in it will do, but the
    // value has to be 0.
    if (value != 0) return refuse(WRPERR, "a store of data in erase mode", address);
    eraseBlock(bank_.blockAt(address), address);
    return true;
  }

  void reset() override {
    Controller::reset();
    program_lock_.reset();
    half_page_.clear();
  }

 private:
  uint32_t mode() const { return control_ & (PROG | ERASE | FPRG); }

  void writeControl(uint32_t value) {
    if (!acceptsControl(value)) return;
    // Any accepted write to the control register ends a half page in progress, even one that sets
    // the same mode again.
    if (!half_page_.empty()) chip_.violation("half a page was left unfinished", half_page_address_);
    half_page_.clear();
    control_ = value & ~(PELOCK | PRGLOCK | OPTLOCK);
    // Closing the outer lock closes the inner one too, so both key sequences are needed
    // afterwards.
    if (value & (PELOCK | PRGLOCK)) program_lock_.lock();
    if (value & PELOCK) lock_.lock();
  }

  // The controller erases the word by itself first.
  bool storeEeprom(uint32_t address, uint32_t value) {
    if (mode() != 0) return refuse(WRPERR, "a store to EEPROM in a mode for flash", address);
    // The cells change only if begin() agrees. No test for erased cells is needed, because the
    // word is replaced as a whole.
    if (begin(address, chip_.conditions.program_polls)) {
      std::memcpy(chip_.cells.at(address, sizeof value).data(), &value, sizeof value);
    }
    return true;
  }

  bool storeHalfPage(uint32_t address, uint32_t value) {
    const uint32_t size = bank_.blocks.front().size / 2;
    // The first store fixes the half page, and each later one must follow on directly. With
    // 128-byte pages, size is 64: a first store at offset 68 sets the start to 64, where the empty
    // buffer expects it, and is refused.
    if (half_page_.empty()) half_page_address_ = address - address % size;
    if (address != half_page_address_ + half_page_.size()) {
      half_page_.clear();
      return refuse(PGAERR, "a store out of place in its half page", address);
    }
    // Lowest byte first: 0x11223344 is kept as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) half_page_.push_back(value >> shift);
    if (half_page_.size() < size) return true;

    // Only the L0 turns down used cells here; for other families the half page goes to program()
    // as it is.
    if (chip_.device.family == "L0" && !isProtected(address) && !isErased(half_page_address_, size)) {
      refuse(NOTZEROERR, "programming of cells that are not erased", half_page_address_);
    } else {
      program(half_page_address_, half_page_);
    }
    half_page_.clear();
    return true;
  }

  KeyLock program_lock_;
  uint32_t half_page_address_ = 0;
  std::vector<uint8_t> half_page_;
};

}  // namespace

Controllers make_variant4_controllers(ChipState& chip) { return controller_per_flash_bank<Variant4>(chip); }

}  // namespace sim
