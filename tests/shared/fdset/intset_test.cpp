#include "shared/fdset/intset.h"

#include <gtest/gtest.h>

#include "shared/fdset/fdset.h"
#include "tests/support/child_process.h"
#include "tests/support/counting_allocator.h"

namespace {

TEST(IntSet, KeysKeepTheirBitsThroughGrowthAndNodesAreReused) {
  static gen_intset* map = nullptr;
  const auto fill = [] {
    gen_intset_reset(map);
    EXPECT_EQ(gen_intset_get(map, 0, ~0U), 0U);
    for (int32_t key = -100; key < 100; ++key) gen_intset_add(map, 4 * key, key & 0xF0);
    for (int32_t key = -100; key < 100; ++key) gen_intset_add(map, 4 * key, 3);
  };
  fill();
  CountingAllocator heap;
  for (int cycle = 0; cycle < 2; ++cycle) {
    EXPECT_EQ(map->entry_count, 200);
    EXPECT_EQ(map->bucket_count, 256);
    for (int32_t key = -100; key < 100; ++key) ASSERT_EQ(gen_intset_get(map, 4 * key, 0xFE), (key & 0xF0U) | 2) << key;
    EXPECT_EQ(gen_intset_get(map, 1, ~0U), 0U);
    fill();
  }
  EXPECT_EQ(heap.allocations(), 0U);
}

TEST(FdSet, ANewSetNeedsNoClearingAndGrowsWithItsSockets) {
  static constinit gen_fdset set;
  EXPECT_EQ(gen_fdset_isready(4, &set, kFdRead), 0U);
  for (uintptr_t socket = 65; socket > 0; --socket) gen_fdset_add(socket, &set, kFdRead);
  EXPECT_EQ(set.nfds, 66);
  EXPECT_EQ(set.watched[0].capacity, 128U);
}

TEST(FdSet, AHookThatGivesNoMemoryIsFatal) {
  const auto starve = [] {
    static constinit gen_fdset set;
    gen_realloc_hook = [](void*, int64_t) -> void* { return nullptr; };
    gen_fdset_clear(&set);
  };
  expect_child_exit(starve, 1, "fatal: could not allocate memory!\n");
}

}  // namespace
