/*
 * Checks a doubly linked list by editing short lists and comparing the values left. values_of()
 * does the comparing in most tests: it walks the chain in both directions, so a wrong backward
 * link fails even when the forward order is right. Nodes are owned by hand, and a plain UTList has
 * to be cleared before it goes away.
 */
#include "shared/libcxxutil/containers/ut_list.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/counting_allocator.h"

namespace {

using Values = std::vector<int>;

// Clears itself on destruction, which UTList does not do.
struct List : UTList<int> {
  List(std::initializer_list<int> values = {}) {
    for (int value : values) pushBack(value);
  }
  ~List() { clear(); }
};

// The values, after checking that the backward links and the count agree with the forward links.
Values values_of(const UTList<int>& list) {
  const Values forward(list.begin(), list.end());
  Values backward;
  for (auto* node = list.last(); node; node = node->prev) backward.insert(backward.begin(), node->value);
  EXPECT_EQ(backward, forward);
  EXPECT_EQ(list.count(), std::ssize(forward));
  return forward;
}

TEST(List, EditsKeepBothChainsIntact) {
  // All cases start from 1, 1, 2, 1. unique drops only neighbouring repeats, and eraseRange leaves
  // its end node in place. remove is handed the value inside a node that it deletes, and appending
  // a list to itself must stop after the original four nodes.
  const struct {
    const char* name;
    void (*edit)(List&);
    Values expected;
  } cases[] = {
      {"pushFront", [](List& list) { list.pushFront(0); }, {0, 1, 1, 2, 1}},
      {"insertBefore", [](List& list) { list.insertBefore(list.find(2), 9); }, {1, 1, 9, 2, 1}},
      {"popFront", [](List& list) { list.popFront(); }, {1, 2, 1}},
      {"erase last", [](List& list) { EXPECT_EQ(list.erase(list.last()), nullptr); }, {1, 1, 2}},
      {"eraseRange", [](List& list) { list.eraseRange(list.first()->next, list.last()); }, {1, 1}},
      {"remove", [](List& list) { list.remove(list.first()->value); }, {2}},
      {"unique", [](List& list) { list.unique(); }, {1, 2, 1}},
      {"reverse", [](List& list) { list.reverse(); }, {1, 2, 1, 1}},
      {"append itself", [](List& list) { list.appendAll(&list); }, {1, 1, 2, 1, 1, 1, 2, 1}},
      {"assign itself", [](List& list) { list.assign(&list); }, {1, 1, 2, 1}},
      {"assign null", [](List& list) { list.assign(nullptr); }, {}},
      {"relink",
       [](List& list) {
         auto* node = list.find(2);
         // Unlinking takes the node out without freeing it, so the same node can be linked in
         // again.
         list.unlink(node);
         list.linkFront(node);
       },
       {2, 1, 1, 1}},
  };
  for (const auto& [name, edit, expected] : cases) {
    SCOPED_TRACE(name);
    List list{1, 1, 2, 1};
    edit(list);
    EXPECT_EQ(values_of(list), expected);
  }
}

TEST(List, SpliceMovesAllNodes) {
  List list, ends{1, 4}, middle{2, 3}, tail{5}, head{0}, nothing;
  list.splice(nullptr, ends);
  // Nodes go in before the given one, so 2 and 3 land between 1 and 4; a null position means the
  // end.
  list.splice(list.last(), middle);
  list.splice(nullptr, tail);
  list.splice(list.first(), head);
  list.splice(list.last(), nothing);
  EXPECT_EQ(values_of(list), (Values{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(values_of(middle), Values{});
}

TEST(List, SortsStablyOrByUnsignedValue) {
  List list;
  // 37 and 100 have no common factor, so each value from 0 to 99 occurs once, in scrambled order.
  for (int i = 0; i < 100; ++i) list.pushBack(i * 37 % 100);
  Values expected = values_of(list);
  std::ranges::stable_sort(expected, {}, [](int value) { return value / 10; });

  // Values with equal tens compare as equal, so only a stable sort gives the expected order.
  const List::ValueCompare by_tens = [](int a, int b) { return a / 10 - b / 10; };
  list.sort(true, reinterpret_cast<void*>(by_tens), List::compareWith);
  EXPECT_EQ(values_of(list), expected);

  List mixed{3, -1, 2};
  mixed.sort(false, nullptr, List::compareValues);
  // As an unsigned value -1 is the largest, so it comes last.
  EXPECT_EQ(values_of(mixed), (Values{2, 3, -1}));
}

TEST(List, ACopyHasItsOwnNodesWhichOnlyClearFrees) {
  List original{1, 2};
  // Counting starts after the original is built, so the two live blocks are the copy's nodes.
  CountingAllocator heap;
  UTList<int> copy(original);
  static_assert(std::is_trivially_destructible_v<decltype(copy)>);
  EXPECT_EQ(heap.liveBlocks(), 2U);
  copy.clear();
  copy.popFront();
  EXPECT_EQ(heap.liveBlocks(), 0U);
  EXPECT_EQ(values_of(original), (Values{1, 2}));
}

}  // namespace
