/*
 * Checks who frees what in the preprocessor's hook record, string set and macro table. A counting
 * heap shows whether blocks are freed exactly once, and inner scopes end before the final checks
 * so that the destructors have run.
 */
#include <string>

#include <gtest/gtest.h>

#include "shared/indgen/concat.h"
#include "shared/libcxxutil/preprocessor/hooks.h"
#include "shared/libcxxutil/preprocessor/macro_table.h"
#include "shared/libcxxutil/preprocessor/string_set.h"
#include "shared/owners/gen_ptr.h"
#include "tests/support/counting_allocator.h"

namespace {

TEST(Hooks, ReleaseFreesTheRecordOnlyWhenAsked) {
  CountingAllocator heap;
  uint32_t seen = 0;
  auto* hooks = make_gen_block<ut_simple_preprocessor_hooks>(1).release();
  const auto release = [](void* user, uint32_t flags) { *static_cast<uint32_t*>(user) = flags; };
  ut_hooks_set(hooks, &seen, release, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  // The flags reach the callback unchanged. Bit 1 asks for the record itself to be freed, so 2
  // leaves it alive and 3 below frees it.
  ut_hooks_release(hooks, 2);
  EXPECT_EQ(seen, 2U);
  EXPECT_EQ(heap.liveBlocks(), 1U);

  // Initialising again removes the callback, so seen stays 2.
  ut_hooks_init(hooks);
  ut_hooks_release(hooks, 3);
  ut_hooks_release(nullptr, 3);
  EXPECT_EQ(seen, 2U);
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

TEST(StringSet, FreesWhatItStillHoldsOnce) {
  CountingAllocator heap;
  // Clearing or erasing gives texts back without freeing them, so these two stay with their owners
  // and are the two blocks left at the end.
  const GenString erased(gen_strdup("erased"));
  const GenString cleared(gen_strdup("cleared"));
  {
    UTStringSet set;
    set.insert(cleared.get());
    set.clear();
    set.erase(set.insert(erased.get()));
    set.insert(set.insert(gen_strdup("twice")));
    EXPECT_EQ(set.insert(nullptr), nullptr);
    EXPECT_EQ(set.insertAll(nullptr, -1), nullptr);

    for (const int count : {-1, 2}) {
      // With count -1 a null entry ends the array, hence the third element. The set takes over the
      // array as well as its texts.
      char** texts = make_gen_block<char*>(count < 0 ? 3 : 2).release();
      texts[0] = gen_strdup("same");
      texts[1] = gen_strdup("same");
      EXPECT_EQ(set.insertAll(texts, count), texts);
    }
  }
  EXPECT_EQ(heap.liveBlocks(), 2U);
}

TEST(MacroTable, DefineReplacesButMergeDoesNot) {
  ut_macro_table table;
  table.define("A", "first");
  // The lengths limit both texts: one character of "ABC" and six of "second!" redefine A as
  // "second".
  table.define("ABC", 1, "second!", 6);
  table.define("a", nullptr);
  EXPECT_STREQ(table.lookup("AB", 1), "second");
  EXPECT_STREQ(table.lookup("a"), "");

  {
    // This table is gone before B is looked up, so merging has to copy the texts.
    ut_macro_table other;
    other.define("A", "third");
    other.define("B", "new");
    table.merge(&other);
    table.merge(&table);
    table.merge(nullptr);
  }
  EXPECT_STREQ(table.lookup("A"), "second");
  EXPECT_STREQ(table.lookup("B"), "new");

  table.undefine("AB", 1);
  table.undefine("absent");
  EXPECT_EQ(table.lookup("A"), nullptr);
  EXPECT_STREQ(table.lookup("B"), "new");
}

}  // namespace
