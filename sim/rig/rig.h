// A debugger connected to a board, and the steps by which it flashes it through the library.
//
//   sim::DllLink link;
//   sim::Rig rig(link, *sim::find_device("STM32F407"));
//   if (rig.identify() && rig.erase(0).id == 0) rig.program(0, data);
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/board/board.h"
#include "sim/host/host.h"

namespace sim {

class Rig {
 public:
  // The host names the shipped chip database as its default directory. Link and device must outlive the rig.
  Rig(Link& link, const Device& device);

  // Has each of the device's banks detected and looked up, and selects the first. False unless all were found.
  bool identify();

  // The bank that the steps below work on.
  HostBank& bank() { return host.banks.at(selected_); }
  void select(size_t bank_number) { selected_ = bank_number; }

  // Starts the erase and asks once a simulated second until it is done.
  Outcome erase(int32_t block);

  // Passes the data through the target's RAM, in as many pieces as that takes, to `offset` in the block.
  Outcome program(int32_t block, std::span<const uint8_t> data, uint32_t offset = 0);

  Result<uint64_t> crc(int32_t block) { return host.blockCrc(bank(), block, einfo_set); }

  // The board's cells where the host believes a block to be.
  std::span<uint8_t> cells(int32_t block);

  Board board;
  Host host;
  bool einfo_set = true;  // Whether the steps ask for error information.

 private:
  size_t selected_ = 0;
};

}  // namespace sim
