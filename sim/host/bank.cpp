#include "sim/host/bank.h"

namespace sim {

std::ostream& operator<<(std::ostream& out, const Region& region) {
  return out << "{offset " << region.offset << ", first block " << region.first_block << ", " << region.block_count
             << " of " << region.block_size << " bytes, " << (region.valid ? "valid" : "a hole") << ", page "
             << region.page_bytes << "}";
}

int32_t HostBank::blockCount() const {
  if (regions.empty()) return 0;
  return static_cast<int32_t>(int64_t{regions.back().first_block} + regions.back().block_count);
}

HostBlock HostBank::block(int32_t block) const {
  for (const Region& region : regions) {
    const int64_t index = int64_t{block} - region.first_block;
    if (index < 0 || index >= region.block_count) continue;
    const uint32_t offset = region.offset + static_cast<uint32_t>(index) * region.block_size;
    return {base + offset, offset, region.block_size, region.valid, region.page_bytes};
  }
  return {};
}

uint32_t HostBank::size() const {
  if (regions.empty()) return 0;
  return regions.back().offset + regions.back().block_count * regions.back().block_size;
}

}  // namespace sim
