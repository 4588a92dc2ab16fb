/*
 * Runs splay sets and maps through random operations beside a standard container and compares
 * contents and order after each step. The seeds are fixed, so a failure repeats. Several checks
 * rely on the root: an insertion or a search brings the entry concerned there, and eraseRoot()
 * then removes that one.
 */
#include "shared/libcxxutil/containers/ut_splay.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/counting_allocator.h"

namespace {

TEST(SplaySet, AgreesWithTheStandardSetAndKeepsWhatItFindsAtTheRoot) {
  std::mt19937 random(1);
  UTSplaySet<int> set;
  std::set<int> oracle;
  for (int step = 0; step < 5000; ++step) {
    // Only 64 different keys are used, so insertions often meet duplicates and erasures often hit.
    const int key = static_cast<int>(random() % 64) - 32;
    switch (random() % 3) {
      case 0:
        ASSERT_EQ(set.insert(key), oracle.insert(key).second);
        ASSERT_EQ(*set.root(), key);
        break;
      case 1: ASSERT_EQ(set.erase(key), oracle.erase(key) == 1); break;
      default:
        ASSERT_EQ(set.find(key) != set.end(), oracle.contains(key));
        if (oracle.empty()) break;
        const int root = *set.root();
        // After a miss the root must be a direct neighbour of the key: with 1, 5 and 9 stored, a
        // search for 6 may leave 5 or 9 there, but not 1. A key that is present has to be the root
        // itself.
        ASSERT_TRUE(root == key || (root < key ? oracle.upper_bound(root) == oracle.upper_bound(key)
                                               : oracle.lower_bound(root) == oracle.lower_bound(key)));
    }
    if (step == 2500) set.clear(), oracle.clear();
    ASSERT_EQ(set.count(), std::ssize(oracle));
    ASSERT_TRUE(std::ranges::equal(set, oracle));
    ASSERT_TRUE(std::equal(oracle.rbegin(), oracle.rend(), std::reverse_iterator(set.end())));
  }
}

TEST(SplaySet, PointersOrderAsUnsignedAddresses) {
  // As signed numbers these would be 1 and -1 and would sort the other way round.
  void* low = reinterpret_cast<void*>(1);
  void* high = reinterpret_cast<void*>(-1);
  UTSplaySet<void*> set;
  set.insert(high);
  set.insert(low);
  EXPECT_EQ(std::vector(set.begin(), set.end()), (std::vector{low, high}));
}

TEST(SplayMap, UniqueKeysKeepTheirFirstValueAndEverythingIsReleased) {
  CountingAllocator heap;
  {
    UTSplayMap<UTString> map;
    EXPECT_TRUE(map.insert("b", "first"));
    EXPECT_FALSE(map.insert("b", "second"));
    EXPECT_EQ(map.lookup("a"), nullptr);
    // Indexing with a missing key adds it with a null string, which is why the count becomes 2.
    EXPECT_TRUE(map["a"].isNull());
    map["a"] = "added";
    EXPECT_EQ(map.count(), 2);
    EXPECT_STREQ(map.begin()->value, "added");
    EXPECT_STREQ(map.lookup("b")->value, "first");
  }
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

TEST(SplayMap, AHintErasesExactlyOneOfSeveralNamesakes) {
  using Map = UTSplayMap<int, UTSplayKeys::kRepeatable>;
  std::mt19937 random(2);
  Map map;
  // Entries with the same name are told apart by address, and the map must list them in that order
  // too. An entry therefore has to keep its address while the tree is rearranged.
  std::map<std::pair<std::string, const void*>, Map::Iterator> oracle;
  for (int step = 0; step < 3000; ++step) {
    if (oracle.size() < 5 || random() % 2) {
      const std::string name(1, static_cast<char>('a' + random() % 4));
      map.insert(name.c_str(), step);
      ASSERT_EQ(map.root()->value, step);
      oracle[{name, &*map.root()}] = map.root();
    } else {
      const auto victim = std::next(oracle.begin(), random() % oracle.size());
      // The key alone could match several entries; the iterator passed along picks the one that
      // moves to the root.
      ASSERT_EQ(map.find(victim->second->key, victim->second), victim->second);
      map.eraseRoot();
      oracle.erase(victim);
    }
    ASSERT_TRUE(std::ranges::equal(map, oracle, [](auto& entry, auto& known) { return &entry == known.first.second; }));
  }
}

}  // namespace
