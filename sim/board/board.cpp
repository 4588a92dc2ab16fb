#include "sim/board/board.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

[[noreturn]] void misuse(std::string_view what) {
  std::fprintf(stderr, "sim::Board: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

const Device& known_device(std::string_view name) {
  const Device* device = find_device(name);
  if (!device) misuse("no device is called " + std::string(name));
  return *device;
}

bool on_bus(uint64_t address) { return address <= UINT32_MAX; }

// A probe makes only naturally aligned accesses.
bool possible_access(uint64_t address, int bits) {
  return on_bus(address) && (bits == 8 || bits == 16 || bits == 32) && address % (bits / 8) == 0;
}

}  // namespace

Board::Board(const Device& device) : chip_(device) {}

Board::Board(std::string_view name) : Board(known_device(name)) {}

std::string Board::cpuString() const {
  switch (device().core) {
    case Core::m0: return "id1831,maj00000018,min00000031";
    case Core::m3: return "id1825,maj00000018,min00000025";
    case Core::m4: return "id1836,maj00000018,min00000036";
    case Core::m7: return "id184c,maj00000018,min0000004c";
  }
  return "";
}

std::optional<uint64_t> Board::read(uint64_t address, int bits) {
  if (!possible_access(address, bits)) return std::nullopt;
  return bus_.read(address, bits / 8);
}

bool Board::write(uint64_t address, int bits, uint64_t value) {
  if (possible_access(address, bits)) return bus_.write(address, bits / 8, value & (UINT32_MAX >> (32 - bits)));
  chip_.violation("a write of impossible width or alignment", address);
  return false;
}

bool Board::readBytes(uint64_t address, std::span<uint8_t> bytes) {
  if (bytes.empty()) return true;
  if (!on_bus(address + bytes.size() - 1)) return false;
  const std::span<const uint8_t> memory = bus_.readMemory(address, bytes.size());
  std::ranges::copy(memory, bytes.begin());
  return !memory.empty();
}

std::optional<uint64_t> Board::readRegister(std::string_view name) { return cpu_.readRegister(name); }

bool Board::writeRegister(std::string_view name, uint64_t value) { return cpu_.writeRegister(name, value); }

std::optional<int> Board::setBreakpoint(uint64_t address, int bits) {
  if (chip_.conditions.refuse_breakpoints || bits != 16 || !read(address, bits)) return std::nullopt;
  breakpoints_[next_breakpoint_] = address;
  return next_breakpoint_++;
}

bool Board::clearBreakpoint(int id) {
  if (breakpoints_.erase(id) != 0) return true;
  chip_.violation("a breakpoint was cleared that is not set", id);
  return false;
}

RunResult Board::run(uint64_t start) {
  std::vector<uint64_t> stops;
  stops.reserve(breakpoints_.size());
  for (const auto& [id, address] : breakpoints_) stops.push_back(address);
  return cpu_.run(start, stops);
}

std::span<uint8_t> Board::cells(uint32_t address, uint32_t size) {
  const std::span<uint8_t> found = chip_.cells.at(address, size);
  if (found.size() != size) misuse("there are no such cells");
  return found;
}

void Board::fill(uint64_t seed) {
  std::vector<uint8_t>& all = chip_.cells.all();
  uint64_t state = seed;
  for (size_t offset = 0; offset < all.size(); offset += sizeof state) {
    state = state * 6364136223846793005U + 1442695040888963407U;
    const uint64_t noise = state ^ (state >> 32);
    std::memcpy(all.data() + offset, &noise, sizeof noise);
  }
}

void Board::protect(uint32_t address, bool on) { controllerFor(address).protect(address, on); }

bool Board::isProtected(uint32_t address) { return controllerFor(address).isProtected(address); }

void Board::raiseFlags(uint32_t flags, uint32_t address) { controllerFor(address).raise(flags); }

Controller& Board::controllerFor(uint32_t address) {
  Controller* controller = bus_.controllerFor(address);
  if (!controller) misuse("there is no such block");
  return *controller;
}

}  // namespace sim
