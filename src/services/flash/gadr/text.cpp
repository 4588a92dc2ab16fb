#include "services/flash/gadr/text.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "shared/format/format.h"
#include "shared/genout/genout.h"
#include "shared/indgen/hex.h"
#include "shared/indgen/memory.h"
#include "shared/indgen/numbers.h"

namespace {

constexpr int kScratchSlots = 8;
constexpr size_t kBlockSize = 56;

constexpr int kHalfBytes = 4;
constexpr int kHalfDigits = 8;
constexpr int kHexBase = 16;
constexpr int kAutomaticBase = 0;

char* scratch_text() { return static_cast<char*>(gen_scratchbuf(kScratchSlots, kBlockSize)); }

char* print_into(char* buffer, const char* format, auto... values) {
  gen_snprintf(buffer, kGadrTextSize, format, values...);
  return buffer;
}

const char* print(const char* format, auto... values) { return print_into(scratch_text(), format, values...); }

bool has_segment(gadr a) { return gadr_mode_is_16bit_16seg() && gadr_segment(a) != 0; }
bool has_only_offset(gadr a) { return gadr_mode_is_16bit() || (gadr_mode_is_16bit_16seg() && !has_segment(a)); }

uint32_t low_bytes(uint32_t half, int count) { return half & (UINT32_MAX >> 8 * (kHalfBytes - count)); }

// Shifts up to one half's digits into `value` and returns how many there were.
int scan_group(const char*& text, uint64_t& value) {
  int count = 0;
  for (; count < kHalfDigits && gen_hexdigit(*text) >= 0; ++count) value = value * kHexBase + gen_hexdigit(*text++);
  return count;
}

}  // namespace

const char* gadr_print(gadr a) {
  if (gadr_mode_is_64bit()) return print("0x%08x_%08x", a.hi, a.lo);
  return has_only_offset(a) ? print("0x%04x", gadr_offset(a)) : print("0x%08x", a.lo);
}

const char* gadr_print_short(gadr a) {
  if (gadr_mode_is_64bit() && a.hi != 0) return print("0x%x_%08x", a.hi, a.lo);
  return print("0x%x", has_only_offset(a) ? gadr_offset(a) : a.lo);
}

char* gadr_sprint(gadr a, char* buffer, int byte_size, char separator) {
  const char between[] = {separator, '\0'};
  if (byte_size <= kHalfBytes && a.hi != 0) return print_into(buffer, "0x%x%s%08x", a.hi, between, a.lo);
  if (byte_size == 0) return print_into(buffer, "%#x", a.lo);
  if (byte_size < 0 || byte_size > 2 * kHalfBytes) byte_size = 2 * kHalfBytes;
  if (byte_size <= kHalfBytes) return print_into(buffer, "0x%0*x", 2 * byte_size, low_bytes(a.lo, byte_size));

  const int high_bytes = byte_size - kHalfBytes;
  return print_into(buffer, "0x%0*x%s%08x", 2 * high_bytes, low_bytes(a.hi, high_bytes), between, a.lo);
}

char* gadr_sprint_alloc(gadr a, int byte_size) {
  return gadr_sprint(a, static_cast<char*>(gen_calloc_hook(kBlockSize, 1)), byte_size, '\0');
}

char* gadr_sprint_tmp(gadr a, int byte_size, char separator) {
  return gadr_sprint(a, scratch_text(), byte_size, separator);
}

const char* gadr_to_string(gadr a, int byte_size, char separator) {
  return byte_size == 0 && gadr_to_u64(a) == 0 ? "0x0" : gadr_sprint_tmp(a, byte_size, separator);
}

const char* gadr_scan(const char* text, uint32_t scale, gadr& a) {
  while (*text == ' ' || (*text >= '\b' && *text <= '\r')) ++text;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;

  uint64_t value = 0;
  if (scan_group(text, value) == kHalfDigits) {
    if (*text == '_') ++text;
    scan_group(text, value);
  }

  a = gadr(value);
  if (gadr_mode_is_64bit()) {
    if (scale != 1) gen_error("[gadr_scan]: illegal scale factor");
    return text;
  }
  a = gadr(a.lo / std::max(scale, 1U));
  if (gadr_mode_is_16bit() || gadr_mode_is_16bit_16seg()) a.lo = gadr_offset(a);
  return text;
}

bool gadr_scan_next(const char** cursor, uint32_t scale, gadr& a) {
  const char* start = *cursor;
  *cursor = gadr_scan(start, scale, a);
  return *cursor != start;
}

const char* gadr_parse(gadr& a, const char* text, char separator) {
  if (!text) {
    gadr_set_invalid(a);
    return nullptr;
  }
  if (separator == '\0') separator = '_';

  constexpr std::string_view kPrefix = "0x";
  const char* run = nullptr;
  int digits = 0;
  int separators = 0;
  if (std::string_view(text).starts_with(kPrefix)) {
    run = text + kPrefix.size();
    for (const char* c = run; *c == separator || gen_hexdigit(*c) >= 0; ++c) ++(*c == separator ? separators : digits);
  }

  const char* end = nullptr;
  if (digits <= kHalfDigits) {
    a = gadr(gen_strtoul(text, &end, kAutomaticBase));
    return end;
  }
  const int high_digits = digits - kHalfDigits;
  a.hi = gen_strtoul(std::string(run, high_digits).c_str(), nullptr, kHexBase);
  a.lo = gen_strtoul(run + high_digits + separators, &end, kHexBase);
  return end;
}
