/*
 * Drives the simulated board through the host as a debugger would: find the banks, erase a block,
 * then program it. Programming shares the target's RAM between the flash agent, at its start, and
 * a data buffer right behind it. Each piece of data is written to that buffer on the board and
 * then copied to flash by the host. Failures come back as an Outcome with a nonzero id, and end
 * the operation at once.
 */
#include "sim/rig/rig.h"

#include <algorithm>

namespace sim {
namespace {

// A multiple of every controller's programming unit.
constexpr size_t kPieceAlignment = 128;

Settings settings_for(const Device& device) {
  return {.site_default_dir = CONFIG_DIR,
          .agent_address = kRamBase,
          .agent_ram_bytes = static_cast<int32_t>(device.ram_bytes)};
}

}  // namespace

Rig::Rig(Link& link, const Device& device) : board(device), host(link, board, settings_for(device)) {}

bool Rig::identify() {
  return std::ranges::all_of(board.device().banks, [&](const DeviceBank& described) {
    const HostBank& added = host.addBank(described.base);
    return host.detect(added).detected && host.findChipInDb(added).geometry_selected;
  });
}

Outcome Rig::erase(int32_t block) {
  Outcome started = host.startBlockErase(bank(), block, einfo_set);
  if (started.id != 0) return started;
  // The clock advances only after a poll that found the erase neither done nor failed.
  for (;; host.advanceClock(1)) {
    const Result<bool> polled = host.blockEraseDone(bank(), block, einfo_set);
    if (polled.value || polled.id != 0) return {polled.id, polled.str};
  }
}

Outcome Rig::program(int32_t block, std::span<const uint8_t> data, uint32_t offset) {
  const HostBlock place = bank().block(block);
  std::vector<uint8_t>& block_buffer = bank().block_buffers[block];
  // The host's copy of the block is filled with the erased value around the data. It grows beyond
  // the block's size if the data ends later.
  block_buffer.assign(std::max<size_t>(place.size, offset + data.size()), board.device().erased_value);
  std::ranges::copy(data, block_buffer.begin() + offset);

  const int32_t agent_size = host.getAgentSize(bank());
  const uint64_t buffer = host.settings.agent_address + agent_size;
  // Rounding down keeps the start of each further piece a multiple of 128 bytes from the first.
  // With 20480 bytes of RAM and an agent of 1000, 19480 bytes remain and 19456 are used.
  const size_t capacity = (host.settings.agent_ram_bytes - agent_size) / kPieceAlignment * kPieceAlignment;
  for (uint64_t address = place.address + offset;; address += capacity) {
    const std::span piece = data.first(std::min(data.size(), capacity));
    for (size_t i = 0; i < piece.size(); ++i) board.write(buffer + i, 8, piece[i]);
    Outcome outcome = host.copyToFlash(bank(), block, buffer, buffer + piece.size(), address, einfo_set);
    data = data.subspan(piece.size());
    // The test comes after the copy, so empty data still makes one call of copyToFlash, with an
    // empty range.
    if (outcome.id != 0 || data.empty()) return outcome;
  }
}

std::span<uint8_t> Rig::cells(int32_t block) {
  const HostBlock place = bank().block(block);
  return board.cells(place.address, place.size);
}

}  // namespace sim
