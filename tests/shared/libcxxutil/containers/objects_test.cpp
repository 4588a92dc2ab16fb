// Where objects come from, and their deletion at exit.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/libcxxutil/ut_deleteable.h"
#include "tests/support/child_process.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/fake_host_log.h"

namespace {

// Each allocation form is paired with its own release form, and the counting heap must see both
// halves of the pair.
TEST(Objects, EveryFormOfNewAndDeleteTakesTheHooks) {
  constexpr size_t kSize = 64;
  const std::pair<void* (*)(), void (*)(void*)> forms[] = {
      {[] { return operator new(kSize); }, [](void* block) { operator delete(block); }},
      {[] { return operator new[](kSize); }, [](void* block) { operator delete[](block); }},
      {[] { return operator new(kSize, std::nothrow); }, [](void* block) { operator delete(block, std::nothrow); }},
      {[] { return operator new[](kSize, std::nothrow); }, [](void* block) { operator delete[](block, std::nothrow); }},
  };
  CountingAllocator heap;
  for (const auto& [allocate, release] : forms) {
    char* block = static_cast<char*>(allocate());
    EXPECT_EQ(heap.liveBytes(), kSize);
    // Blocks arrive filled with zeros. Each one is overwritten with ones before its release, so a
    // reused block that was not cleared again would fail here on the next round.
    EXPECT_EQ(std::count(block, block + kSize, 0), int{kSize});
    std::memset(block, 1, kSize);
    release(block);
  }
  delete new std::string;
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

// Its destructor prints the letter, which makes the order of deletion readable from the child's
// stderr.
struct Named : DeleteAble {
  explicit Named(char letter) : letter(letter) {}
  ~Named() override { std::fputc(letter, stderr); }
  char letter;
};

// B has the lower order, 1, and goes first. A and C share order 2 and keep the order in which they
// were registered, hence "BAC"; the null object at 1.5 adds nothing.
TEST(DeleteAtExit, GoesByOrderThenByArrival) {
  const auto register_objects = [] {
    DeleteAble::deleteAtExit(new Named('A'), 2);
    DeleteAble::deleteAtExit(new Named('B'), 1);
    DeleteAble::deleteAtExit(nullptr, 1.5);
    DeleteAble::deleteAtExit(new Named('C'), 2);
  };
  expect_child_exit(register_objects, 0, "BAC");
}

TEST_IN_CHILD(DeleteAtExit, DeletesNothingTwice) {
  FakeHostLog log;
  DeleteAble::deleteAtExit(new DeleteAble, 0);
  // The first call deletes the object, and the second must find nothing left and return early.
  zap_them();
  zap_them();
  EXPECT_EQ(log.texts("deleteable"), (std::vector<std::string>{"zap_them: called", "zap_them: returning",
                                                               "zap_them: called", "zap_them: returning early"}));
}

}  // namespace
