#include "shared/sort/sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"

namespace {

constexpr size_t kSmallestPartitioned = 6;
constexpr size_t kSmallestNinther = 36;
constexpr size_t kLargestUnallocated = 64;

// A quicksort with median pivots. Given the elements' input positions, it breaks ties by them and so is stable.
class Quicksort {
 public:
  Quicksort(void* context, void* base, size_t size, ElementCompare compare, ElementSwap swap, uint32_t* input_positions)
      : context_(context),
        base_(static_cast<char*>(base)),
        size_(size),
        compare_(compare),
        swap_(swap ? swap : gen_memswap),
        input_positions_(input_positions) {}

  void sort(size_t count) {
    // The smaller part goes first, so each pending range at least halves the one in hand.
    std::array<Range, 64> pending{{{0, count}}};
    for (size_t depth = 1; depth > 0;) {
      Range range = pending[--depth];
      while (range.size() >= kSmallestPartitioned) {
        const size_t pivot = partition(range);
        const Range left{range.first, pivot};
        const Range right{pivot + 1, range.end};
        const bool right_first = right.size() <= left.size();
        pending[depth++] = right_first ? left : right;
        range = right_first ? right : left;
      }
      exchangeSort(range);
    }
  }

 private:
  struct Range {
    size_t size() const { return end - first; }

    size_t first = 0;
    size_t end = 0;
  };

  void* element(size_t index) const { return base_ + index * size_; }

  int compare(size_t a, size_t b) const { return compare_(context_, element(a), element(b)); }

  bool belongsAfter(size_t a, size_t b) const {
    const int order = compare(a, b);
    return order == 0 && input_positions_ ? input_positions_[a] > input_positions_[b] : order > 0;
  }

  void exchange(size_t a, size_t b) {
    swap_(element(a), element(b), size_);
    if (input_positions_) std::swap(input_positions_[a], input_positions_[b]);
  }

  void exchangeSort(Range range) {
    for (size_t i = range.first; i < range.end; ++i)
      for (size_t j = i + 1; j < range.end; ++j)
        if (belongsAfter(i, j)) exchange(i, j);
  }

  size_t median(size_t x, size_t y, size_t z) const {
    if (compare(x, y) > 0) {
      if (compare(y, z) >= 0) return y;
      return compare(x, z) <= 0 ? x : z;
    }
    if (compare(y, z) <= 0) return y;
    return compare(x, z) <= 0 ? z : x;
  }

  size_t choosePivot(Range range) const {
    size_t first = range.first;
    size_t middle = first + (range.size() + 1) / 2;
    size_t last = range.end - 1;
    if (range.size() >= kSmallestNinther) {
      const size_t step = range.size() / 8;
      first = median(first, first + step, first + 2 * step);
      middle = median(middle - step, middle, middle + step);
      last = median(last - 2 * step, last - step, last);
    }
    return median(first, middle, last);
  }

  // Returns the pivot's final position. Elements can only be swapped, not copied, so the pivot moves with the rest.
  size_t partition(Range range) {
    size_t pivot = choosePivot(range);
    for (size_t i = range.first, j = range.end - 1; i < j;) {
      while (i < pivot && !belongsAfter(i, pivot)) ++i;
      while (j > pivot && !belongsAfter(pivot, j)) --j;
      if (i == j) break;
      exchange(i, j);
      if (i == pivot) {
        pivot = j;
      } else if (j == pivot) {
        pivot = i;
      }
      if (i != pivot) ++i;
      if (j != pivot) --j;
    }
    return pivot;
  }

  void* context_ = nullptr;
  char* base_ = nullptr;
  size_t size_ = 0;
  ElementCompare compare_ = nullptr;
  ElementSwap swap_ = nullptr;
  uint32_t* input_positions_ = nullptr;
};

}  // namespace

void gen_qsort(void* context, void* base, size_t count, size_t size, ElementCompare compare, ElementSwap swap) {
  Quicksort(context, base, size, compare, swap, nullptr).sort(count);
}

void gen_stablesort(void* context, void* base, size_t count, size_t size, ElementCompare compare, ElementSwap swap) {
  std::array<uint32_t, kLargestUnallocated> few{};
  const GenBlock<uint32_t> many = count > few.size() ? make_gen_block<uint32_t>(count) : nullptr;
  uint32_t* positions = many ? many.get() : few.data();
  std::iota(positions, positions + count, 0U);
  Quicksort(context, base, size, compare, swap, positions).sort(count);
}

const void* gen_bsearch(void* context, const void* key, const void* base, size_t count, size_t size,
                        ElementCompare compare) {
  const auto* first = static_cast<const char*>(base);
  while (count != 0) {
    const size_t half = count / 2;
    const char* candidate = first + half * size;
    const int order = compare(context, key, candidate);
    if (order == 0) return candidate;
    if (order > 0) first = candidate + size;
    count = order > 0 ? count - half - 1 : half;
  }
  return nullptr;
}

void gen_memswap(void* a, void* b, size_t size) {
  using Word = std::array<char, 4>;
  auto* left = static_cast<char*>(a);
  auto* right = static_cast<char*>(b);
  for (Word word{}; size >= word.size(); size -= word.size(), left += word.size(), right += word.size()) {
    std::memcpy(word.data(), left, word.size());
    std::memmove(left, right, word.size());
    std::memcpy(right, word.data(), word.size());
  }
  std::swap_ranges(left, left + size, right);
}

int gen_cmp_strptr(void* /*context*/, const void* a, const void* b) {
  return gen_strcmp(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}
