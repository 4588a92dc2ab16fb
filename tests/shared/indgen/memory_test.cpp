/*
 * Checks the allocation functions: zeroed and resized blocks, duplicates, requests too large to
 * honour, and the reused scratch buffers. A counting allocator follows the live blocks and bytes,
 * while fatal cases run in child processes and are judged by status and printed text.
 */
#include "shared/indgen/memory.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

#include "shared/genout/genout.h"
#include "shared/owners/gen_ptr.h"
#include "tests/support/child_process.h"
#include "tests/support/counting_allocator.h"

namespace {

using namespace std::string_view_literals;

TEST(Memory, ReallocAllocatesZeroedKeepsContentsAndFrees) {
  CountingAllocator heap;
  EXPECT_EQ(gen_calloc_hook(0, 16), nullptr);

  char* block = static_cast<char*>(gen_realloc_hook(nullptr, 3));
  EXPECT_EQ(std::string_view(block, 3), "\0\0\0"sv);
  block[0] = 'a';
  // Resizes to 1000 times 4 bytes. The 'a' and the zero after it must survive the move.
  block = static_cast<char*>(gen_reallocarray(block, 1000, 4));
  EXPECT_STREQ(block, "a");
  EXPECT_EQ(heap.liveBytes(), 4000U);

  EXPECT_EQ(gen_realloc_hook(block, 0), nullptr);
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

TEST(Memory, OnlyANullBlockDuplicatesToNull) {
  EXPECT_EQ(gen_memdup(nullptr, 4), nullptr);
  // A length of zero still gives a block of its own, which the owner here releases.
  EXPECT_NE(GenPtr<void>(gen_memdup("", 0)), nullptr);

  char* copy = static_cast<char*>(gen_memdup("a\0b", 3));
  EXPECT_EQ(std::string_view(copy, 3), "a\0b"sv);
  gen_free_and_null(&copy);
  EXPECT_EQ(copy, nullptr);
}

TEST(Memory, OverflowingRequestsAreFatal) {
  // 2^33 times 2^31 is 2^64, which wraps to 0 in 64 bits and would pass for a tiny request. The
  // second product, 2^63, does fit in 64 bits and is refused as well.
  expect_child_exit([] { gen_calloc_hook(1ULL << 33, 1ULL << 31); }, 3,
                    "fatal: Attempt to allocate 0x200000000 * 0x80000000 bytes\n");
  expect_child_exit([] { gen_reallocarray(nullptr, 1ULL << 32, 1ULL << 31); }, 3,
                    "fatal: Attempt to allocate 0x100000000 * 0x80000000 bytes\n");
}

TEST(Memory, ExhaustionIsReportedWithoutAllocating) {
  const auto exhaust = [] {
    gen_setprogname("p");
    // Makes an allocation through the hook abort the child, so the expected status shows that the
    // report does without one.
    gen_calloc_hook = [](size_t, size_t) -> void* { std::abort(); };
    gen_out_of_memory(0x10AB);
  };
  expect_child_exit(exhaust, 3, "p: fatal: Out of memory (0x00000000000010AB bytes requested)\n");
}

TEST_IN_CHILD(Memory, ScratchRingComesRoundToItsFirstBuffer) {
  std::array<char*, 4> texts{};
  for (char*& text : texts) text = gen_scratchstr(4, "abc");
  EXPECT_NE(texts[0], texts[3]);
  // A request for no bytes gives null and does not use up a turn, so the next request still gets
  // the first buffer.
  EXPECT_EQ(gen_scratchbuf(4, 0), nullptr);

  EXPECT_EQ(gen_scratchbuf_zeroed(4, 2), texts[0]);
  // Only the two bytes asked for are cleared; the 'c' of the earlier "abc" remains.
  EXPECT_EQ(std::string_view(texts[0], 3), "\0\0c"sv);
  EXPECT_EQ(gen_scratchbuf(1, 4), texts[1]) << "the ring never shrinks";
}

}  // namespace
