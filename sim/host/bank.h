// What a debugger remembers about one flash bank.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

namespace sim {

// A run of equal blocks, or a hole.
struct Region {
  uint32_t offset = 0;
  int32_t first_block = 0;
  int32_t block_count = 0;
  uint32_t block_size = 0;
  bool valid = false;
  int32_t page_bytes = 0;

  bool operator==(const Region&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Region& region);
};

struct HostBlock {
  uint64_t address = UINT64_MAX;
  uint32_t offset = 0;
  uint32_t size = 0;
  bool valid = false;
  int32_t page_bytes = 0;
};

struct HostBank {
  static constexpr int32_t kNoBlock = -1;

  // Holes count as blocks. A block that no region has comes back as a default HostBlock.
  int32_t blockCount() const;
  HostBlock block(int32_t block) const;
  uint32_t size() const;

  int32_t number = 0;
  uint64_t handle = 0;
  uint64_t base = 0;

  // Set by the user.
  int32_t device_bits = 32;
  int32_t chip_bits = 32;
  bool shadow = false;
  bool unlock_blocks = false;
  std::map<int32_t, std::vector<uint8_t>> block_buffers;  // The data to program. A block that has some is "touched".

  // Set by the library.
  std::vector<Region> regions;
  std::vector<uint32_t> arch_info;
  bool setup = false;
  uint32_t erased_value = 0xFF;
  std::optional<int32_t> device_width;
  std::optional<int32_t> chip_width;
  int32_t erase_timeout_s = 0;
  int32_t timed_block = kNoBlock;
  int32_t timer_started_s = 0;

  // Blocks whose erase ended without an error, and that the host has not tried to program since.
  std::set<int32_t> erased_blocks;
};

}  // namespace sim
