/*
 * Checks how a string builder grows, edits and gives up its text. Its cursor can move forward over
 * leading characters; positions, searches and edits then count from there, while the hidden part
 * stays in the block until the text is released.
 */
#include "shared/libcxxutil/strings/ut_string_builder.h"

#include <gtest/gtest.h>

#include "tests/support/counting_allocator.h"

namespace {

using namespace std::string_view_literals;

// Seven characters and the terminator fill 8 bytes. The eighth needs 9, and growth adds the need
// to the old capacity: 8 + 9 = 17. Reserving 16 needs 17 and fits; reserving 20 needs 21 and gives
// 17 + 21.
TEST(StringBuilder, GrowsJustBeforeTheTerminatorWouldNotFit) {
  UTStringBuilder builder;
  for (const char character : "1234567"sv) builder.append(character);
  EXPECT_EQ(builder.capacity(), 8);
  builder.append('8');
  EXPECT_EQ(builder.capacity(), 17);
  builder.reserve(16);
  builder.reserve(20);
  EXPECT_EQ(builder.capacity(), 17 + 21);
  EXPECT_STREQ(builder.c_str(), "12345678");
}

TEST(StringBuilder, EditsCountFromTheCursorAndLeaveTheRestOfTheBlockClear) {
  using B = UTStringBuilder;
  const std::pair<void (*)(B&), std::string_view> cases[] = {
      {[](B& b) { b.append("a\0b", 3), b.append('\0'), b.append(nullptr), b.append("x", -1); }, "helloa"},
      {[](B& b) { b.appendNul(), b.append(UTString("x")); }, "hello\0x"sv},
      {[](B& b) { b.appendQuoted("a\"\\b", 3), b.appendQuoted(""), b.appendQuoted(nullptr); },
       "hello\"a\\\"\\\\\"\"\""},
      {[](B& b) { b.appendMaybeQuoted("a\tb"), b.appendMaybeQuoted("c d"), b.appendMaybeQuoted("e f", 1); },
       "helloa\tb\"c d\"e"},
      {[](B& b) { b.erase(1, 100); }, "h"},
      {[](B& b) { b.erase(1, 2), b.erase(3, 1), b.erase(0, -2), b.erase(-1, 1); }, "hlo"},
      {[](B& b) { b.advance(100), b.chop(); }, ""},
      {[](B& b) { b.clear(), b.append(" \t a b\t "), b.trimLeft(), b.trimRight(); }, "a b"},
      {[](B& b) { b.assign(b.c_str() + 1), b.assign(b); }, "ello"},
      {[](B& b) { b = b.substr(1, 2); }, "el"},
      {[](B& b) { b = b.substr(5); }, ""},
  };
  for (const auto& [edit, expected] : cases) {
    // Leaves "hello" behind two hidden characters, so an edit that counts from the start of the
    // block instead of the cursor would show.
    B builder("..hello!");
    builder.advance(2);
    builder.chop();
    edit(builder);
    EXPECT_EQ(builder.view(), expected);
    builder.appendNul();
    // The appended null and the terminator must both be zero, with no leftover of the longer text
    // behind them.
    EXPECT_EQ(std::string_view(builder.c_str() + expected.size(), 2), "\0\0"sv) << expected;
  }
}

TEST(StringBuilder, ReadsFromTheCursorAndReleasesFromThereToo) {
  CountingAllocator heap;
  auto* builder = new UTStringBuilder("abcabd", 6);
  builder->advance();
  EXPECT_EQ(builder->peek(), 'b');
  EXPECT_EQ(builder->last(), 'd');
  EXPECT_EQ(builder->find('b', 1), 3);
  EXPECT_EQ(builder->find("ab"), 2);
  EXPECT_EQ(builder->find("abc"), -1);
  char copy[] = "....";
  // A length of -1 means the rest. No terminator is written, so the dots remain.
  EXPECT_EQ(builder->copy(copy, -1, 3), 2);
  EXPECT_STREQ(copy, "bd..");

  // No delete follows, so release(true) has to dispose of the builder as well, and GenString frees
  // the text at the end of this statement.
  EXPECT_STREQ(GenString(builder->release(true)).get(), "bcabd");
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

}  // namespace
