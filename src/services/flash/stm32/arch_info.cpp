#include "services/flash/stm32/arch_info.h"

#include <bit>
#include <cstddef>

#include "services/flash/driver_callbacks.h"

namespace {

using ArchWords = std::array<uint32_t, 32>;

static_assert(std::endian::native == std::endian::little, "byte 4n is the low byte of word n");
static_assert(offsetof(STM32ArchInfo, size_2m) == 24 && offsetof(STM32ArchInfo, erased_blocks) == 28 &&
              offsetof(STM32ArchInfo, unused) == 60);

bool has_mark(const STM32ArchInfo& info, int32_t block) {
  return static_cast<uint32_t>(block) / 8 < info.erased_blocks.size();
}

}  // namespace

STM32ArchInfo load_arch_info(uint64_t bi) {
  ArchWords words{};
  get_arch_info(bi, words.data(), words.size());
  return std::bit_cast<STM32ArchInfo>(words);
}

void store_arch_info(uint64_t bi, const STM32ArchInfo& info) {
  const auto words = std::bit_cast<ArchWords>(info);
  set_arch_info(bi, words.data(), words.size());
}

void mark_erased_block(STM32ArchInfo& info, int32_t block, bool erased) {
  if (!has_mark(info, block)) return;
  uint8_t& marks = info.erased_blocks[block / 8];
  const int mark = 1 << block % 8;
  marks = erased ? marks | mark : marks & ~mark;
}

bool erased_block_marked(const STM32ArchInfo& info, int32_t block) {
  return has_mark(info, block) && (info.erased_blocks[block / 8] >> block % 8 & 1) != 0;
}
