/*
 * Checks a string type whose copies share one block until one of them is edited, along with its
 * comparison, hash, wrapping and the formatting functions. Edits are kept in tables and applied to
 * texts in different block states, since the result must not depend on how the text is stored.
 * Heap counts and the word in front of the text show when a block is shared, split off or grown.
 */
#include "shared/libcxxutil/strings/ut_string.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/owners/gen_ptr.h"
#include "tests/support/captured_messages.h"
#include "tests/support/counting_allocator.h"

namespace {

using namespace std::string_view_literals;

// Reads the eight bytes in front of the characters, so the text must not be null.
uint64_t header_word(const UTString& text) {
  uint64_t word = 0;
  std::memcpy(&word, text.c_str() - sizeof(word), sizeof(word));
  return word;
}

// Keeps null apart from empty, which the comparison operators treat as equal.
std::string shown(const UTString& text) { return text.isNull() ? "<null>" : std::string(text.view()); }

struct Edit {
  int line;
  void (*apply)(UTString&);
  std::string_view expected;
};

// The line number is that of the table row. The lambda captures nothing, so that it converts to a
// function pointer; an expression can therefore use only s and globals.
#define EDIT(expression, expected)                      \
  Edit {                                                \
    __LINE__, [](UTString& s) { expression; }, expected \
  }

void expect_edit(UTString& text, const Edit& edit) {
  SCOPED_TRACE("the case on line " + std::to_string(edit.line));
  edit.apply(text);
  EXPECT_EQ(shown(text), edit.expected);
  EXPECT_EQ(text[text.length()], '\0');
}

TEST(String, CopiesShareTheTextUntilOneChanges) {
  CountingAllocator heap;
  {
    UTString text("abc");
    // One owner gives 40 and a second adds 32. A plain block takes the text plus 9 bytes: the
    // terminator and the eight in front.
    EXPECT_EQ(header_word(text), 40U);
    const UTString copy = text;
    EXPECT_EQ(header_word(text), 72U);
    EXPECT_EQ(text.substr(0, 3).c_str(), text.c_str());
    EXPECT_EQ(heap.liveBytes(), 3U + 9);

    // Appending to a shared text moves it to a block of its own with room to grow, 2 * 5 + 31
    // bytes, and leaves the old block to the copy.
    text.append('d');
    EXPECT_EQ(header_word(text), 56U);
    EXPECT_EQ(header_word(copy), 40U);
    EXPECT_EQ(heap.liveBytes(), 3U + 9 + 2 * 5 + 31);
    EXPECT_STREQ(copy, "abc");

    for (int i = 0; i < 10000; ++i) text.append('x');
    // Growing by a constant amount would need far more allocations for 10,000 appends.
    EXPECT_LT(heap.allocations(), 16U);
  }
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

// Many rows pass the text to its own edit, so the source has to be read before its block is
// changed or freed. setChar with a null cuts the text, whereas exchangeChar stores the null and
// keeps the length. Positions past the end are ignored: after "h-o!" the replace at 5 does
// nothing.
TEST(String, EditsWorkAlikeOnPlainGrowingAndSharedTexts) {
  const Edit edits[] = {
    EDIT(s = s.c_str() + 1, "ello"),
    EDIT(s.assign(s.c_str() + 1, 2), "el"),
    EDIT(s.assignConcat(s, nullptr, s), "hellohello"),
    EDIT(s = "<" + s + ">", "<hello>"),
    EDIT(std::strcpy(s.getBuffer(2), "ab"), "ab"),
    EDIT(s.append(s), "hellohello"),
    EDIT(s.append(s); s.append(s); s.append(s), "hellohellohellohellohellohellohellohello"),
    EDIT(s.append("a\0b", 3), "helloa\0b"sv),
    EDIT(s.format("%s-%d", s.c_str(), 7), "hello-7"),
    EDIT(s.appendFormat("<%s>", s.c_str()), "hello<hello>"),
    EDIT(s.appendQuoted(s), "hello\"hello\""),
    EDIT(s.assignQuoted("a\"b\\c"), "\"a\\\"b\\\\c\""),
    EDIT(s.appendMaybeQuoted("a\tb"); s.appendMaybeQuoted("a b", 1); s.appendMaybeQuoted("'"), "helloa\tba\"'\""),
    EDIT(s.setChar(1, 'a'); s.setChar(5, '!'); s.setChar(-1, '\0'), "hallo"),
    EDIT(s.setChar(2, '\0'), "he"),
    EDIT(EXPECT_EQ(s.exchangeChar(2, '\0'), 'l'), "he\0lo"sv),
    EDIT(s.erase(1, 100), "h"),
    EDIT(s.erase(1, 2); s.erase(3, 1); s.erase(0, 0), "hlo"),
    EDIT(s.replace(1, 1, s), "hhellollo"),
    EDIT(s.replace(1, 3, "-"); s.replace(3, 9, "!"); s.replace(5, 0, "?"), "h-o!"),
    EDIT(s.replace(2, -1, "y"), "hey"),
    EDIT(s = s.substr(1, 2), "el"),
    EDIT(s = s.substr(3, 4), "lo"),
    EDIT(s = s.substr(5), "<null>"),
  };
  for (const Edit& edit : edits) {
    UTString plain("hello");
    expect_edit(plain, edit);

    UTString growing;
    growing.append("hello");
    // This copy makes the block shared, so the edit must split off and leave the copy as it was.
    const UTString original = growing;
    expect_edit(growing, edit);
    EXPECT_STREQ(original, "hello");

    // The edit above ended the sharing, so this pass runs on a growing text with one owner.
    growing.format("hello");
    expect_edit(growing, edit);
  }
}

// Appending nothing keeps null, while formatting or assigning an empty text gives an empty one.
// assignQuoted leaves the old text for a null pointer but gives null for "".
TEST(String, NullAndEmptyAreEqualButEachOperationKnowsWhichItGives) {
  EXPECT_TRUE(UTString() == UTString("") && UTString("") == nullptr && UTString() == "");
  const Edit edits[] = {
    EDIT(s.append(""); s.append(nullptr); s.append('\0'); s.appendQuoted(""), "<null>"),
    EDIT(s.format(""), ""),
    EDIT(s.extend(0), ""),
    EDIT(s.assign("\0a", 2), ""),
    EDIT(s.assign("a\0b", 3), "a"),
    EDIT(s.assignConcat(nullptr, nullptr), "<null>"),
    EDIT(s.assignConcat(nullptr, ""), ""),
    EDIT(s = "x"; s.assignQuoted(nullptr), "x"),
    EDIT(s = "x"; s.assignQuoted(""), "<null>"),
    EDIT(s.assignQuoted("\0a", 2), ""),
  };
  for (const Edit& edit : edits) {
    UTString text;
    expect_edit(text, edit);
  }
}

TEST(String, OutputThatCannotBeConvertedAppendsNothing) {
  // The C locale has no byte for this character, so formatting fails after the plain words, and
  // none of them may remain.
  const char16_t unconvertible[] = {0x20AC, 0};
  UTString text("a");
  text.appendFormat("some text first, then %ls", unconvertible);
  EXPECT_EQ(text.view(), "a");
}

TEST(String, SearchesAndCopies) {
  const UTString text("hello");
  EXPECT_EQ(text.find('l', 3), 3);
  EXPECT_EQ(text.find('\0'), 5);
  EXPECT_EQ(text.find("ll"), 2);
  EXPECT_EQ(text.find("he", 1), -1);
  EXPECT_EQ(text.rfind("l"), 3);
  // The second argument bounds the searched part: the first 3 characters are "hel", with the l at
  // 2, and the first 4 do not contain "lo". A bound beyond the length finds nothing.
  EXPECT_EQ(text.rfind("l", 3), 2);
  EXPECT_EQ(text.rfind("lo", 4), -1);
  EXPECT_EQ(text.rfind("h", 6), -1);

  char buffer[] = "......";
  EXPECT_EQ(text.copy(buffer, 2, 1), 2);
  EXPECT_STREQ(buffer, "el....");
  // The count covers the terminator when there is room for it: two letters and a null make 3.
  EXPECT_EQ(text.copy(buffer, -1, 3), 3);
  EXPECT_STREQ(buffer, "lo");
}

template <typename A, typename B>
constexpr bool kHasGreater = requires(A a, B b) {
  a > b;
};

static_assert(!kHasGreater<UTString, UTString> && !kHasGreater<UTString, const char*>, "it would compare addresses");

// 0x80 as a first byte is -128 and sorts before the empty text, whose terminator is 0. In a later
// place it counts as 128, so "a\x80" follows "ab". The array is in ascending order, so addresses
// give the expected answer.
TEST(String, OnlyTheFirstByteComparesSigned) {
  const UTString ascending[] = {"\x80", "", "a", "ab", "a\x80", "b"};
  for (const UTString& a : ascending) {
    for (const UTString& b : ascending) {
      EXPECT_EQ(a < b, &a < &b);
      EXPECT_EQ(a == b.c_str(), &a == &b);
    }
  }
  EXPECT_FALSE(ascending[0] < nullptr);
}

// Each step shifts by four bits and adds the byte: 0x61, 0x672, 0x6783, which is 26499, and modulo
// 100 leaves 99. The seventh letter gives 0x6789ABC7, whose top digit is folded in and cleared to
// give 0x0789ABA7. Six 0xFF bytes also reach the top digit but are not folded yet.
TEST(String, HashFoldsFromTheSeventhCharacter) {
  EXPECT_EQ(UTString::hash("abc", 100000), 26499U);
  EXPECT_EQ(UTString::hash("abc", 100), 99U);
  EXPECT_EQ(UTString::hash("abcdefg", ~0U), 0x0789ABA7U);
  EXPECT_EQ(UTString::hash("\xFF\xFF\xFF\xFF\xFF\xFF", ~0U), 0x10FFFFEFU);
}

// The prefix counts towards the width of 10: "aaa bbb" fits alone, but behind "--> " it would take
// 11. A word that is too long stays whole, and a final newline gets no indent.
TEST(String, WrapsAtBlanksAndNewlines) {
  const struct {
    const char* text;
    const char* first_prefix;
    const char* expected;
    int32_t breaks;
  } cases[] = {
      {"aaa bbb ccc ddd", "", "aaa bbb\n  ccc ddd", 1},
      {"aaa bbb ccc ddd", "--> ", "--> aaa\n  bbb\n  ccc ddd", 2},
      {"aaaaaaaaaaaa\tb c", nullptr, "aaaaaaaaaaaa\n  b c", 1},
      {"a\nb\n", "", "a\n  b\n", 1},
      {"", ">", ">", 0},
  };
  for (const auto& [original, first_prefix, expected, expected_breaks] : cases) {
    UTString text(original);
    // Starts at -1 so that a count of 0 has to be written, not just left.
    int32_t breaks = -1;
    text.wrap(10, first_prefix, "  ", &breaks);
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(breaks, expected_breaks);
  }
}

TEST(Asprintf, GivesTheWholeTextAtAnyLength) {
  // The lengths lie on both sides of 1024. The letters repeat every 23 characters, so a text cut
  // or joined at such a boundary would not match.
  for (const size_t length : {0, 1023, 1024, 1025, 5000}) {
    std::string text;
    while (text.size() < length) text += static_cast<char>('a' + text.size() % 23);
    EXPECT_EQ(GenString(gen_asprintf("%s", text.c_str())).get(), text);
  }
}

TEST(Asprintf, ReportsANullFormatOrSink) {
  CapturedMessages messages;
  EXPECT_EQ(gen_asprintf(nullptr), nullptr);
  EXPECT_EQ(messages.take(), "error: [gen_asprintf]: Format was NULL (illegal).\n");
  // An empty list is enough, because the null buffer is rejected before an argument is read.
  va_list unused{};
  EXPECT_FALSE(gen_guarded_vformat(nullptr, "name", nullptr, "", unused));
  EXPECT_EQ(messages.take(), "error: [name]: buf was NULL (illegal).\n");
}

}  // namespace
