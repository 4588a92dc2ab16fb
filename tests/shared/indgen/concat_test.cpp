/*
 * Checks the functions that copy, join and replace C strings, and the growable string list. Most
 * results are compared through take_string, which also releases them, with "<null>" for a null
 * pointer. Where ownership is the point, a counting allocator watches the heap, and the test ends
 * by requiring that no block is left.
 */
#include "shared/indgen/concat.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgen/string_vector.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/library_string.h"

namespace {

TEST(Concat, CopiesAreBoundedAndConverted) {
  // Has no terminator, so the copy must stop at the given length without looking for one.
  const std::array<char, 2> unterminated{'a', 'b'};
  EXPECT_EQ(take_string(gen_strndup(unterminated.data(), 2)), "ab");
  EXPECT_EQ(take_string(gen_strndup("ab", 0)), "");
  EXPECT_EQ(gen_strndup("ab", -1), nullptr);
  // '[' follows 'Z' and '{' follows 'z' in ASCII, so they test the ends of the letter ranges.
  // Bytes above 127 stay unchanged.
  EXPECT_EQ(take_string(gen_strlowerdup("aB[\xC9")), "ab[\xC9");
  EXPECT_EQ(take_string(gen_strupperdup("aB{\xE9")), "AB{\xE9");
  EXPECT_EQ(gen_strupperdup(nullptr), nullptr);

  CountingAllocator heap;
  const GenString roomy(gen_strndup("ab", 9));
  // The block is sized by the length asked for, 9 characters and a terminator, not by the two
  // characters present.
  EXPECT_EQ(heap.liveBytes(), 10U);
  EXPECT_STREQ(roomy.get(), "ab");
}

TEST(Concat, NullAndEmptyPartsHaveFixedResults) {
  // A null second part is not the same as an empty one: "" with null concatenates to null, null
  // with "" to an empty string. Joining puts in the separator only when both parts are non-null,
  // so "a" with "" gives "a/". The last column limits the second part alone to one byte.
  const struct {
    const char *a, *b, *concatenated, *joined, *one_byte;
  } cases[] = {
      {"a", "bc", "abc", "a/bc", "ab"},
      {"a", "", "a", "a/", "a"},
      {"", "bc", "bc", "/bc", "b"},
      {"a", nullptr, "a", "a", "a"},
      {nullptr, "", "", "", ""},
      {"", nullptr, "<null>", "", "<null>"},
      {nullptr, nullptr, "<null>", "<null>", "<null>"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    EXPECT_EQ(take_string(gen_strconcat2(row.a, row.b)), row.concatenated);
    EXPECT_EQ(take_string(gen_strconcat3(nullptr, row.a, row.b)), row.concatenated);
    EXPECT_EQ(take_string(gen_strjoin(row.a, '\0', row.b)), row.concatenated);
    EXPECT_EQ(take_string(gen_strjoin(row.a, '/', row.b)), row.joined);
    EXPECT_EQ(take_string(gen_strnconcat(row.a, row.b, 1)), row.one_byte);
  }
  EXPECT_EQ(take_string(gen_strconcat3("", "", "")), "");
  // Four nulls give an empty string, where two or three give null.
  EXPECT_EQ(take_string(gen_strconcat4(nullptr, nullptr, nullptr, nullptr)), "");
  EXPECT_EQ(take_string(gen_strconcat9("1", "2", "3", nullptr, "5", "6", "7", "8", "9")), "12356789");
}

TEST(Concat, FreeingFormsMayReadWhatTheyRelease) {
  CountingAllocator heap;
  char* text = gen_strdup("ab");
  // The source may lie inside the block being released, so the result has to be built before the
  // old block is freed. The text goes from "ab" to "abab", "bab", "a" and back to "ab" in the
  // first four calls.
  text = gen_strconcat2_free(text, text);
  text = gen_strdup_free(text, text + 1);
  text = gen_strndup_free(text, text + 1, 1);
  text = gen_strnconcat_free(text, "bX", 1);
  text = gen_strconcat3_free(text, "c", "d");
  text = gen_strconcat4_free(text, "e", "f", "g");
  text = gen_strconcat5_free(text, "h", "i", "j", "k");
  text = gen_strconcat6_free(text, "l", "m", "n", "o", "p");
  text = gen_strconcat7_free(text, "q", "r", "s", "t", "u", "v");
  text = gen_strconcat8_free(text, "w", "x", "y", "z", "A", "B", "C");
  text = gen_strconcat9_free(text, "D", "E", "F", "G", "H", "I", "J", "K");
  text = gen_strjoin_free(text, '/', "L");
  text = gen_strconcat_int_free(text, 7);
  text = gen_strjoin_long_free(text, ':', INT32_MIN);
  EXPECT_STREQ(text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJK/L7:-2147483648");

  // Copies from inside its own target: "abcd..." becomes "bcd". Assigning a text to itself must
  // then keep the same block.
  gen_strnassign(text, text + 1, 3);
  const char* const before = text;
  gen_strassign(text, text);
  EXPECT_EQ(text, before);
  gen_strassign(text, text + 1);
  EXPECT_STREQ(text, "cd");
  // Assigning null releases the old text, which the block count below relies on.
  gen_strassign(text, nullptr);
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

TEST(StringVector, GrowsCopiesFindsAndFrees) {
  CountingAllocator heap;
  char** items = nullptr;
  int count = 0;
  const std::array<const char*, 3> source{"abc", "ABC", nullptr};
  // A count of -1 means up to the null entry, and true copies the strings as well as the list.
  gen_strvec_copy(&items, &count, source.data(), -1, true);
  ASSERT_EQ(count, 2);
  EXPECT_NE(items[0], source[0]);
  EXPECT_EQ(items[2], nullptr);

  EXPECT_STREQ(gen_strvec_append(&items, &count, "d"), "d");
  EXPECT_STREQ(gen_strvec_appendn(&items, &count, "efg", 2), "ef");
  // Ignoring case, the first match is "abc" at 0; with case it is "ABC" at 1.
  EXPECT_EQ(gen_strvec_find(items, count, "ABC", false), 0);
  EXPECT_EQ(gen_strvec_find(items, count, "ABC", true), 1);
  EXPECT_EQ(gen_strvec_find(items, count, "ef", true), 3);
  EXPECT_EQ(gen_strvec_find(items, count, "EF", true), -1);

  gen_strvec_free(&items, &count);
  EXPECT_EQ(count, 0);
  // A null source gives a null list whatever the count, and the caller may leave out the counter.
  gen_strvec_copy(&items, nullptr, nullptr, 2, true);
  EXPECT_EQ(items, nullptr);
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

}  // namespace
