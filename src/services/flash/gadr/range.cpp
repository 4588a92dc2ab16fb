#include "services/flash/gadr/range.h"

#include "shared/genout/genout.h"

namespace {

constexpr int kBelow = -1;
constexpr int kInside = 0;
constexpr int kAbove = 1;

// A range in the address space whose highest address is `mask`.
class Range {
 public:
  Range(uint64_t start, uint64_t end, uint64_t mask) : start_(start & mask), end_(end & mask), mask_(mask) {}

  bool ordered() const { return start_ <= end_ || wraps(); }

  int position(gadr address) const {
    const uint64_t x = gadr_to_u64(address) & mask_;
    if (start_ <= end_) {
      if (x < start_) return kBelow;
      return x < end_ ? kInside : kAbove;
    }
    if (end_ <= x && x < start_) return kBelow;
    if (wraps()) return kInside;
    gen_warning("gadr: invalid range");
    return x < start_ ? kBelow : kAbove;
  }

 private:
  bool wraps() const {
    if (mask_ == UINT64_MAX) return gadr(start_).hi == UINT32_MAX && gadr(end_).hi == 0;
    return start_ - end_ > mask_ / 2 + 1;
  }

  uint64_t start_ = 0;
  uint64_t end_ = 0;
  uint64_t mask_ = 0;
};

Range range_in_mode(gadr start, gadr end) { return {gadr_to_u64(start), gadr_to_u64(end), gadr_mode_mask()}; }

bool is_beyond_32_bits(gadr x) { return gadr_mode_is_64bit() && x.hi != 0; }

}  // namespace

bool gadr_range_ordered(gadr start, gadr end) { return range_in_mode(start, end).ordered(); }

int gadr_range_pos(gadr x, gadr start, gadr end) { return range_in_mode(start, end).position(x); }

int gadr_range_pos_len(gadr x, gadr start, int32_t length) { return gadr_range_pos(x, start, start + int64_t{length}); }

int gadr_range_pos_len64(gadr x, gadr start, uint64_t length) { return gadr_range_pos(x, start, start + length); }

int gadr_range_pos_u32(gadr x, uint32_t start, uint32_t end) {
  return is_beyond_32_bits(x) ? kAbove : Range(start, end, gadr_mode_mask() & UINT32_MAX).position(x);
}

int gadr_range_pos_u32_len(gadr x, uint32_t start, int32_t length) {
  if (is_beyond_32_bits(x)) return gadr_range_pos_len(x, gadr(start), length);
  return gadr_range_pos_u32(x, start, start + length);
}
