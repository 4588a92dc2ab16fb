/*
 * Routes an access by its address: a read tries the controller registers first, then memory, and
 * last, for a word, the identification register. A store to flash or EEPROM goes to the controller
 * in charge of the cell, which decides its effect, while RAM is changed in place. The bus and its
 * controllers work on one shared ChipState, which must outlive them. Reads and stores that reach
 * cells raise cell_accesses_, but register accesses do not, and the processor's stall check relies
 * on that difference.
 */
#include "sim/board/bus.h"

#include <cstring>

namespace sim {
namespace {

constexpr uint32_t kRegisterBlockBytes = 0x400;

constexpr uint32_t kIdCodeM0 = 0x40015800;
constexpr uint32_t kIdCodeH7 = 0x5C001000;
constexpr uint32_t kIdCode = 0xE0042000;
constexpr uint32_t kRevisionBits = 0x10016000;  // What surrounds the device id in its register.

constexpr uint8_t kRamAtPowerOn = 0xA5;

Controllers make_controllers(ChipState& chip) {
  switch (chip.device.variant) {
    case 1: return make_variant1_controllers(chip);
    case 2: return make_variant2_controllers(chip);
    case 3: return make_variant3_controllers(chip);
    case 4: return make_variant4_controllers(chip);
    default: return make_variant5_controllers(chip);
  }
}

}  // namespace

Bus::Bus(ChipState& chip)
    : chip_(chip), ram_(chip.device.ram_bytes, kRamAtPowerOn), controllers_(make_controllers(chip)) {}

std::optional<uint32_t> Bus::read(uint32_t address, uint32_t size) {
  if (Controller* controller = controllerWithRegister(address)) {
    if (size != 4) return std::nullopt;
    return controller->readRegister(address - controller->registers());
  }
  const std::span<const uint8_t> memory = readMemory(address, size);
  if (memory.empty()) return size == 4 ? readIdentification(address) : std::nullopt;

  uint32_t value = 0;
  for (uint32_t i = 0; i < size; ++i) value |= uint32_t{memory[i]} << (8 * i);
  return value;
}

bool Bus::write(uint32_t address, uint32_t size, uint32_t value) {
  // A narrow write to a register matches neither RAM nor a cell further down, so it ends as a
  // violation and a bus error.
  if (Controller* controller = controllerWithRegister(address); controller && size == 4) {
    chip_.register_writes.push_back({address, value});
    return controller->writeRegister(address - controller->registers(), value);
  }
  if (const std::span<uint8_t> memory = ramAt(address, size); !memory.empty()) {
    // Takes the low bytes of the value, which come first on a little-endian host.
    std::memcpy(memory.data(), &value, size);
    return true;
  }
  if (Controller* controller = controllerFor(address)) {
    ++cell_accesses_;
    return controller->store(address, size, value);
  }
  chip_.violation("a write to an address with nothing of that width behind it", address);
  return false;
}

std::span<const uint8_t> Bus::readMemory(uint32_t address, uint32_t size) {
  const std::span<const uint8_t> cells = chip_.cells.at(address, size);
  if (cells.empty()) return ramAt(address, size);

  ++cell_accesses_;
  const std::optional<uint32_t>& unreadable = chip_.conditions.unreadable;
  // The subtraction wraps for a byte below the range, so one comparison checks both ends: a word
  // at 0x08000004 fails for 0x08000006 (2 < 4) but not for 0x08000003 (0xFFFFFFFF).
  if (!unreadable || *unreadable - address >= size) return cells;
  controllerFor(*unreadable)->onUnreadableCell();
  return {};
}

Controller* Bus::controllerFor(uint32_t address) {
  if (chip_.cells.at(address, 1).empty()) return nullptr;
  Controller* last = controllers_.back().get();
  return address >= last->bank().base ? last : controllers_.front().get();
}

void Bus::resetControllers() {
  for (const auto& controller : controllers_) controller->reset();
}

std::span<uint8_t> Bus::ramAt(uint32_t address, uint32_t size) {
  const uint32_t offset = address - kRamBase;
  if (offset >= ram_.size() || size > ram_.size() - offset) return {};
  return {ram_.data() + offset, size};
}

Controller* Bus::controllerWithRegister(uint32_t address) {
  if (address - registerBase() >= kRegisterBlockBytes) return nullptr;
  Controller* last = controllers_.back().get();
  // With register sets at 0x40022000 and 0x40022040, address 0x40022050 goes to the last
  // controller, as offset 0x10. A lone controller is both first and last.
  return address >= last->registers() ? last : controllers_.front().get();
}

std::optional<uint32_t> Bus::readIdentification(uint32_t address) const {
  const Device& device = chip_.device;
  const uint32_t home = device.core == Core::m0 ? kIdCodeM0 : device.variant == 5 ? kIdCodeH7 : kIdCode;
  // A device id of 0x410 reads as 0x10016410.
  if (address == home) return kRevisionBits | device.id;
  if (address == kIdCode && home == kIdCodeH7) return 0;
  return std::nullopt;
}

}  // namespace sim
