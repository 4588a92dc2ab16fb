#include "shared/indgen/byte_order.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "shared/genout/genout.h"

static_assert(std::endian::native == std::endian::little);

bool gen_put32(uint32_t value, void* buffer, bool big_endian) {
  if (!buffer) return false;
  if (big_endian) value = gen_bswap32(value);
  std::memcpy(buffer, &value, sizeof(value));
  return true;
}

bool gen_get32(const void* buffer, uint32_t* value, bool big_endian) {
  if (!buffer || !value) return false;
  std::memcpy(value, buffer, sizeof(*value));
  if (big_endian) *value = gen_bswap32(*value);
  return true;
}

bool gen_switch_endian(void* buffer, uint64_t size, uint64_t unit_size) {
  if (!buffer || unit_size == 0 || size % unit_size != 0) {
    gen_error("[gen_switch_endian] null buf or unit_size does not divide buf_size evenly");
    return false;
  }
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (uint64_t start = 0; start < size; start += unit_size) std::reverse(bytes + start, bytes + start + unit_size);
  return true;
}
