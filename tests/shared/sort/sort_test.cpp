#include "shared/sort/sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/counting_allocator.h"

namespace {

// Six bytes, so a swap takes both a word and single bytes. The first field is the key, the last the input position.
using Record = std::array<uint16_t, 3>;

int by_key(void* comparisons, const void* a, const void* b) {
  ++*static_cast<size_t*>(comparisons);
  return static_cast<const Record*>(a)->front() - static_cast<const Record*>(b)->front();
}

template <typename KeyAt>
std::vector<Record> make_records(size_t count, KeyAt key_at) {
  std::vector<Record> records;
  for (size_t i = 0; i < count; ++i) records.push_back({static_cast<uint16_t>(key_at(i)), 7, static_cast<uint16_t>(i)});
  return records;
}

TEST(Sort, BothFormsOrderEverySizeAndTheStableOneKeepsTies) {
  std::mt19937 random(1);
  for (const size_t count : {0, 1, 2, 5, 6, 7, 35, 36, 64, 65, 1000}) {
    for (const unsigned distinct_keys : {1, 4, 5000}) {
      SCOPED_TRACE(testing::Message() << count << " records of " << distinct_keys << " keys");
      std::vector<Record> stable = make_records(count, [&](size_t) { return random() % distinct_keys; });
      std::vector<Record> unstable = stable;
      std::vector<Record> expected = stable;
      std::ranges::sort(expected);

      size_t comparisons = 0;
      CountingAllocator heap;
      gen_qsort(&comparisons, unstable.data(), count, sizeof(Record), by_key, nullptr);
      gen_stablesort(&comparisons, stable.data(), count, sizeof(Record), by_key, nullptr);
      EXPECT_EQ(heap.allocations(), count > 64 ? 1U : 0U);
      EXPECT_EQ(heap.liveBlocks(), 0U);

      EXPECT_EQ(stable, expected);
      EXPECT_TRUE(std::ranges::is_sorted(unstable, {}, [](const Record& record) { return record.front(); }));
      std::ranges::sort(unstable);
      EXPECT_EQ(unstable, expected);
    }
  }
}

TEST(Sort, RegularInputsDoNotTakeQuadraticWork) {
  constexpr size_t kCount = 4096;
  const std::array<size_t (*)(size_t), 4> shapes{[](size_t i) { return i; }, [](size_t i) { return kCount - i; },
                                                 [](size_t i) { return std::min(i, kCount - i); },
                                                 [](size_t) { return kCount; }};
  for (const auto& shape : shapes) {
    for (const auto sort : {gen_qsort, gen_stablesort}) {
      std::vector<Record> records = make_records(kCount, shape);
      size_t comparisons = 0;
      sort(&comparisons, records.data(), kCount, sizeof(Record), by_key, nullptr);
      EXPECT_LT(comparisons, 4 * kCount * 12)
          << "shape " << &shape - shapes.data() << (sort == gen_qsort ? "" : ", stable");
    }
  }
}

TEST(Sort, ElementsMoveOnlyThroughTheCallersSwap) {
  const auto swap_keys_only = [](void* a, void* b, size_t size) {
    EXPECT_EQ(size, sizeof(Record));
    std::swap(static_cast<Record*>(a)->front(), static_cast<Record*>(b)->front());
  };
  for (const auto sort : {gen_qsort, gen_stablesort}) {
    std::vector<Record> records = make_records(50, [](size_t i) { return i * 7 % 50; });
    size_t comparisons = 0;
    sort(&comparisons, records.data(), records.size(), sizeof(Record), by_key, swap_keys_only);
    EXPECT_EQ(records, make_records(50, [](size_t i) { return i; }));
  }
}

TEST(Sort, SearchFindsEveryElementAndNothingBetween) {
  std::array<const char*, 5> words{"h", "d", nullptr, "f", "b"};
  gen_qsort(nullptr, words.data(), words.size(), sizeof(char*), gen_cmp_strptr, nullptr);
  const auto find = [&words](const char* key) {
    return gen_bsearch(nullptr, &key, words.data(), words.size(), sizeof(char*), gen_cmp_strptr);
  };
  size_t index = 0;
  for (const char* key : {"", "b", "d", "f", "h"}) EXPECT_EQ(find(key), &words[index++]) << key;
  for (const char* key : {"a", "c", "e", "g", "i"}) EXPECT_EQ(find(key), nullptr) << key;
  EXPECT_EQ(gen_bsearch(nullptr, "", nullptr, 0, 1, nullptr), nullptr);
}

}  // namespace
