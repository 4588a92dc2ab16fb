#include <algorithm>
#include <iterator>
#include <utility>

#include "services/flash/gadr/gadr.h"
#include "shared/genout/genout.h"

constinit gadr_mode gadr_current_mode = kGadr32Bit;

namespace {

struct ModeInfo {
  gadr_mode mode = kGadr32Bit;
  const char* name = nullptr;
  uint8_t encoding = 0;
  int address_bytes = 0;
  int segment_bytes = 0;
};

constexpr ModeInfo kModes[] = {
    {kGadr16Bit, "16bit", 0x02, 2, 0},
    {kGadr16Bit16Seg, "16bit-16seg", 0x42, 2, 2},
    {kGadr32Bit, "32bit", 0x04, 4, 0},
    {kGadr64Bit, "64bit", 0x08, 8, 0},
};

constexpr ModeInfo kUnknownMode{kGadr32Bit, "unknown", kModes[kGadr32Bit].encoding};

const ModeInfo& find_mode(const auto& matches, const char* error) {
  const ModeInfo* found = std::ranges::find_if(kModes, matches);
  if (found != std::end(kModes)) return *found;
  gen_error("%s", error);
  return kUnknownMode;
}

bool fits_mode(gadr a) {
  if (gadr_mode_is_64bit() || gadr_to_u64(a) == gadr_to_u64(kInvalidGadr)) return true;
  return a.hi == 0 && (!gadr_mode_is_16bit() || gadr_segment(a) == 0 || a.lo == UINT32_MAX);
}

}  // namespace

gadr_mode gadr_set_mode(gadr_mode mode) { return std::exchange(gadr_current_mode, mode); }

const char* adr_name_from_mode(gadr_mode mode) {
  const auto matches = [&](const ModeInfo& info) { return info.mode == mode; };
  return find_mode(matches, "[adr_name_from_mode]: unknown mode!").name;
}

uint8_t gadr_encoding_from_mode(gadr_mode mode) {
  const auto matches = [&](const ModeInfo& info) { return info.mode == mode; };
  return find_mode(matches, "[gadr_encoding_from_mode]: unknown mode!").encoding;
}

gadr_mode gadr_mode_from_encoding(uint8_t encoding) {
  const auto matches = [&](const ModeInfo& info) { return info.encoding == encoding; };
  return find_mode(matches, "[gadr_mode_from_encoding]: unknown mode!").mode;
}

gadr_mode gadr_get_mode_for_adr_byte_size(int address_bytes, int segment_bytes) {
  const auto matches = [&](const ModeInfo& info) {
    return info.address_bytes == address_bytes && info.segment_bytes == segment_bytes;
  };
  return find_mode(matches, "[gadr_get_mode_for_adr_byte_size]: bad adr parameters").mode;
}

uint64_t gadr_mode_mask() {
  if (gadr_mode_is_16bit()) return UINT16_MAX;
  return gadr_mode_is_64bit() ? UINT64_MAX : UINT32_MAX;
}

void gadr_sign_extend(gadr& a) {
  if (gadr_mode_is_64bit() && a.hi == 0 && a.lo > INT32_MAX) a.hi = UINT32_MAX;
}

bool gadr_check_format(gadr& a, bool report) {
  if (fits_mode(a)) return true;
  a.hi = 0;
  if (!report) return false;
  switch (gadr_get_mode()) {
    case kGadr16Bit: gen_warning("gadr: invalid 16bit address format"); break;
    case kGadr16Bit16Seg: gen_warning("gadr: invalid 16bit_16seg address format"); break;
    default: gen_warning("gadr: invalid 32bit address format"); break;
  }
  return false;
}
