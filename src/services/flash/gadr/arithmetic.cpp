#include <bit>
#include <utility>

#include "services/flash/gadr/gadr.h"
#include "shared/genout/genout.h"

namespace {

bool has_16bit_offsets() { return gadr_mode_is_16bit() || gadr_mode_is_16bit_16seg(); }

// The bits that arithmetic works on, and their value in an address.
uint64_t working_mask() { return has_16bit_offsets() ? UINT16_MAX : gadr_mode_mask(); }
uint64_t working_value(gadr a) { return gadr_to_u64(a) & working_mask(); }

gadr& replace_working_value(gadr& a, uint64_t value) {
  return a = gadr((gadr_to_u64(a) & ~working_mask()) | (value & working_mask()));
}

// The segment counts in the segmented mode only.
gadr compose(uint64_t value, uint16_t segment) {
  return gadr((value & working_mask()) | (gadr_mode_is_16bit_16seg() ? uint64_t{segment} << 16 : 0));
}

// What the minimum and the maximum go by, which is more than comparisons see in 16-bit mode.
uint64_t low_half_or_all(gadr a) { return gadr_mode_is_64bit() ? gadr_to_u64(a) : a.lo; }

void complain_in_16bit_mode() {
  if (gadr_mode_is_16bit()) gen_error("gadr: unimplemented 16bit case");
}

void scale(gadr& a, uint32_t factor, bool up) {
  if (factor <= 1) return;
  if (gadr_mode_is_64bit()) {
    factor = std::bit_floor(factor);
  } else {
    if (!has_16bit_offsets()) a.hi = 0;
    if (gadr_is_invalid(a)) return;
  }
  replace_working_value(a, up ? working_value(a) * factor : working_value(a) / factor);
}

gadr shift(gadr a, int n, bool up) {
  constexpr int kLargestStep = 30;
  for (; n > kLargestStep; n -= kLargestStep) scale(a, 1U << kLargestStep, up);
  if (n > 0) scale(a, 1U << n, up);
  return a;
}

}  // namespace

bool gadr_is_invalid(gadr a) { return working_value(a) == working_mask(); }
bool gadr_is_zero(gadr a) { return a.hi == 0 && (gadr_mode_is_16bit_16seg() ? gadr_offset(a) : a.lo) == 0; }
bool gadr_is_zero_or_invalid(gadr a) { return low_half_or_all(a) == 0 || gadr_is_invalid(a); }
bool gadr_is_nonzero_valid(gadr a) { return working_value(a) != 0 && gadr_is_valid(a); }

int gadr_compare(gadr a, gadr b) { return gadr_compare_u64(a, gadr_to_u64(b) & gadr_mode_mask()); }

int gadr_compare_u64(gadr a, uint64_t n) {
  const uint64_t value = gadr_to_u64(a) & gadr_mode_mask();
  if (value == n) return 0;
  return value < n ? -1 : 1;
}

gadr gadr_min(gadr a, gadr b) { return gadr(low_half_or_all(gadr_min_ref(a, b))); }
gadr gadr_max(gadr a, gadr b) { return gadr(low_half_or_all(gadr_max_ref(a, b))); }

const gadr& gadr_min_ref(const gadr& a, const gadr& b) {
  complain_in_16bit_mode();
  return low_half_or_all(a) < low_half_or_all(b) ? a : b;
}

const gadr& gadr_max_ref(const gadr& a, const gadr& b) {
  complain_in_16bit_mode();
  if (gadr_mode_is_64bit()) return a < b ? b : a;
  return a.lo > b.lo ? a : b;
}

gadr& gadr_add(gadr& r, gadr a, gadr b) {
  return r = compose(gadr_to_u64(a) + gadr_to_u64(b), gadr_segment(a) + gadr_segment(b));
}

gadr& gadr_sub(gadr& r, gadr a, gadr b) {
  return r = compose(gadr_to_u64(a) - gadr_to_u64(b), gadr_segment(a) - gadr_segment(b));
}

gadr& gadr_add_u64(gadr& r, gadr a, uint64_t n) { return r = compose(gadr_to_u64(a) + n, gadr_segment(a)); }

gadr& operator+=(gadr& a, gadr b) { return replace_working_value(a, gadr_to_u64(a) + gadr_to_u64(b)); }

gadr operator++(gadr& a, int) { return std::exchange(a, a + 1); }
gadr operator--(gadr& a, int) { return std::exchange(a, a - 1); }

void gadr_add_if_valid(gadr& a, gadr b) {
  if (gadr_is_valid(a)) a += b;
}

void gadr_add_int_if_valid(gadr& a, int32_t n) {
  if (gadr_is_valid(a)) a += n;
}

int32_t gadr_diff(gadr a, gadr b) { return static_cast<int32_t>(gadr_diff64(a, b)); }

int64_t gadr_diff64(gadr a, gadr b) {
  const uint64_t difference = working_value(a - b);
  return has_16bit_offsets() ? static_cast<int16_t>(difference) : static_cast<int64_t>(difference);
}

void gadr_scale_up(gadr& a, uint32_t factor) { scale(a, factor, /*up=*/true); }
void gadr_scale_down(gadr& a, uint32_t factor) { scale(a, factor, /*up=*/false); }
gadr operator<<(gadr a, int n) { return shift(a, n, /*up=*/true); }
gadr operator>>(gadr a, int n) { return shift(a, n, /*up=*/false); }

void gadr_align_down(gadr& a, uint32_t n) {
  if (n != 0 && gadr_is_valid(a)) a.lo -= static_cast<uint32_t>(working_value(a)) % n;
}

void gadr_align_up(gadr& a, uint32_t n) {
  if (n == 0 || gadr_is_invalid(a)) return;
  if (!std::has_single_bit(n)) gen_warning("gadr_align_up: expected alignment to be power of 2");
  const uint64_t low_bits = n - 1;
  replace_working_value(a, (working_value(a) + low_bits) & ~low_bits);
}
