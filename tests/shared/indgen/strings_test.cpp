/*
 * Checks character classes, comparisons, prefixes, searches and wildcards, mostly by tables that
 * run related functions over the same row so that their differences stand side by side. The
 * character classes are tested by collecting every byte they accept. Many rows concern null
 * against empty, bytes above 127, and counts of zero or less, where the functions do not all
 * agree.
 */
#include "shared/indgen/strings.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgen/characters.h"

namespace {

// The bytes from 1 to 255 that a class accepts.
template <typename Class>
std::string members_of(Class accepts) {
  std::string members;
  // The counter is an int because a char could not reach 256 to end the loop. Zero is left out
  // here and tested on its own.
  for (int code = 1; code <= 255; ++code)
    if (accepts(static_cast<char>(code))) members += static_cast<char>(code);
  return members;
}

TEST(Characters, ClassesHaveExactlyTheirMembers) {
  // The expected members stand in ascending byte order, as the loop finds them. The vertical tab
  // is not a space here.
  EXPECT_EQ(members_of(gen_isspace), "\t\n\f\r ");
  EXPECT_EQ(members_of(gen_isblankclass), "\t\n ");
  EXPECT_EQ(members_of(gen_isopchar), "!&*+-/:<=>|");
  EXPECT_EQ(members_of(gen_isdirsep), "/\\");
  // From here only the number of members is compared, so swapping one member for another would go
  // unnoticed. 62 is 26 + 26 letters and 10 digits.
  EXPECT_EQ(members_of(gen_isalnum).size(), 62U);
  EXPECT_EQ(members_of(gen_iswordchar).size(), 62U + 1 + 128);
  EXPECT_EQ(members_of([](char c) { return gen_charclass(c) == 0; }).size(), 62U + 2 + 128);
  EXPECT_EQ(members_of(gen_isdelim).size(), 32U + 1 + 129);
  EXPECT_EQ(gen_isopchar(0), 0);
  EXPECT_EQ(gen_charclass(0), -1);
}

TEST(Characters, BreakClassFollowsTheFirstRuleThatApplies) {
  // The middle character is classified, and its neighbours can change the answer. A '+' is 13
  // between letters but 5 after '(', the class '(' itself has in "a(b"; a letter after '(' stays
  // 1. A closing bracket right after its opening one gives 12. With the flags on, a backslash pair
  // becomes 8 and comment marks become 10, while "a**" is left at 13.
  const struct {
    const char* around;
    int plain;
    int with_flags;
  } cases[] = {
      {"a\0b", 0, 0}, {"\\n ", 1, 8},  {"a\\n", 13, 8}, {"(a)", 1, 1},   {"(_)", 1, 1},   {"( )", 2, 2},
      {"(-1", 9, 9},  {"a/*", 13, 10}, {"//a", 13, 10}, {"a*/", 13, 10}, {"a**", 13, 13}, {"(/a", 13, 13},
      {"n't", 1, 1},  {"_'t", 13, 13}, {"(;a", 3, 3},   {"[,a", 4, 4},   {"a()", 12, 12}, {"a(b", 5, 5},
      {"(+1", 5, 5},  {"();", 12, 12}, {"({}", 5, 5},   {"a{b", 6, 6},   {"{}a", 12, 12}, {"[{a", 6, 6},
      {"a[1", 7, 7},  {"[+1", 7, 7},   {"a[]", 12, 12}, {"a+b", 13, 13},
  };
  for (const auto& [text, plain, with_flags] : cases) {
    SCOPED_TRACE(text);
    // Indexing single characters reaches past the zero in the first row, where any string function
    // would stop.
    EXPECT_EQ(gen_breakclass(text[0], text[1], text[2], false, false), plain);
    EXPECT_EQ(gen_breakclass(text[0], text[1], text[2], true, true), with_flags);
  }
}

TEST(Strings, ClassifiesWholeTexts) {
  // An empty text is blank, a null one is not, and a new-line is not a blank here although
  // gen_isblankclass accepts it.
  EXPECT_TRUE(gen_isblankstr(""));
  EXPECT_TRUE(gen_isblankstr(" \t"));
  EXPECT_FALSE(gen_isblankstr(" \n"));
  EXPECT_FALSE(gen_isblankstr(nullptr));
  EXPECT_EQ(gen_utf8bomlen("\xEF\xBB\xBFx"), 3);
  EXPECT_EQ(gen_utf8bomlen("\xEF\xBB"), 0);
  // The results are 0 for capitals only, 1 for small letters only, 2 for both and 3 for no
  // letters. Bytes above 127 are not letters, so "1\xE9" gives 3.
  EXPECT_EQ(gen_strcasekind("A1"), 0);
  EXPECT_EQ(gen_strcasekind("a1"), 1);
  EXPECT_EQ(gen_strcasekind("aB"), 2);
  EXPECT_EQ(gen_strcasekind("1\xE9"), 3);
  EXPECT_EQ(gen_strcasekind(nullptr), 3);
}

TEST(Strings, EqualityFoldsOnlyLettersAndTellsNullFromEmpty) {
  // Null is settled before the count: null against "" differs even for 0 bytes, while "x" and "y"
  // are equal for 0. '[' and '{' are 0x5B and 0x7B, as far apart as a capital and its small
  // letter, so folding by that bit alone would wrongly match them. A count beyond the end stops at
  // the terminator.
  const struct {
    const char *a, *b;
    uint64_t n;
    bool exact, folded, exact_n, folded_n;
  } cases[] = {
      {nullptr, nullptr, 1, true, true, true, true}, {"", nullptr, 0, false, false, false, false},
      {"ABC", "abc", 9, false, true, false, true},   {"[", "{", 1, false, false, false, false},
      {"abc", "abd", 2, false, false, true, true},   {"ab", "abc", 5, false, false, false, false},
      {"x", "y", 0, false, false, true, true},       {"\xC9", "\xE9", 1, false, false, false, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    EXPECT_EQ(gen_strequal_exact(row.a, row.b), row.exact);
    // The arguments are swapped for the folding versions, so each row also checks the other order.
    EXPECT_EQ(gen_strequal(row.b, row.a), row.folded);
    EXPECT_EQ(gen_strnequal_exact(row.a, row.b, row.n), row.exact_n);
    EXPECT_EQ(gen_strnequal(row.b, row.a, row.n), row.folded_n);
  }
}

TEST(Strings, OnlyStrcmpOrdersBytesAsUnsigned) {
  EXPECT_GT(gen_strcmp("\xE9", "a"), 0);
  // As a signed char 0xE9 is -23, below 'a'; gen_strcmp sees 233 and puts it above.
  EXPECT_EQ(gen_strcasecmp("\xE9", "a"), -1);
  EXPECT_EQ(gen_strncmp("\xE9", "a", 1), -1);
  // Comparing signed values alone would put the terminator, 0, after -23 and give 1.
  EXPECT_EQ(gen_strcasecmp("a", "A\xE9"), -1) << "the end comes before any byte";
  EXPECT_EQ(gen_strncmp("a\xE9", "a", 2), 1);
  // 'z' is 122 and '_' is 95; folding to capitals would compare 90 with 95 and turn the result
  // round.
  EXPECT_EQ(gen_strcasecmp("Z", "_"), 1) << "letters fold to lower case";
  EXPECT_EQ(gen_strncasecmp("ABx", "aby", 2), 0);
  // A negative count compares nothing, so the texts are equal.
  EXPECT_EQ(gen_strncmp("a", "b", -1), 0);
  EXPECT_EQ(gen_strncasecmp("a", "b", -1), 0);
  EXPECT_EQ(gen_strcmp(nullptr, ""), 0);
  EXPECT_EQ(gen_strcasecmp("a", nullptr), 1);
}

TEST(Strings, PrefixesAndSuffixes) {
  // Null has only null as prefix or suffix, not "". The counted version looks at two bytes of the
  // part, so "abX" passes for "abc", but "aa" fails for "a" because the text ends first.
  const struct {
    const char *text, *part;
    bool prefix, folded_prefix, two_byte_prefix, suffix;
  } cases[] = {
      {nullptr, nullptr, true, true, true, true}, {nullptr, "", false, false, false, false},
      {"abc", "", true, true, true, true},        {"abc", "ab", true, true, true, false},
      {"abc", "AB", false, true, false, false},   {"abc", "abX", false, false, true, false},
      {"abc", "bc", false, false, false, true},   {"a", "aa", false, false, false, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    EXPECT_EQ(gen_strprefix(row.text, row.part), row.prefix);
    EXPECT_EQ(gen_strcaseprefix(row.text, row.part), row.folded_prefix);
    EXPECT_EQ(gen_strnprefix(row.text, row.part, 2), row.two_byte_prefix);
    EXPECT_EQ(gen_strsuffix(row.text, row.part), row.suffix);
  }
  // Six bytes cover just "Cortex"; the '-' and '_' after it are not reached.
  EXPECT_TRUE(gen_strncaseprefix("Cortex-M3", "CORTEX_A", 6));
}

TEST(Strings, SearchesFindTheFirstOrLastOccurrence) {
  // In "aab" the search must start again at the second a after failing at the first. An empty
  // pattern differs by function: gen_strstr never finds it, gen_strcasestr finds it at 0 unless
  // the text is empty too, and the backward searches find it at the end.
  const struct {
    const char *text, *pattern;
    int first, folded_first, last, folded_last;
  } cases[] = {
      {"ABabAbabAB", "ab", 2, 0, 6, 8}, {"aab", "ab", 1, 1, 1, 1},      {"ab", "ab", 0, 0, 0, 0},
      {"ab", "abc", -1, -1, -1, -1},    {"ab", "", -1, 0, 2, 2},        {"", "", -1, -1, 0, 0},
      {nullptr, "a", -1, -1, -1, -1},   {"a", nullptr, -1, -1, -1, -1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    const auto offset = [&row](const char* found) { return found ? found - row.text : -1; };
    EXPECT_EQ(offset(gen_strstr(row.text, row.pattern)), row.first);
    EXPECT_EQ(offset(gen_strcasestr(row.text, row.pattern)), row.folded_first);
    EXPECT_EQ(offset(gen_strrstr(row.text, row.pattern)), row.last);
    EXPECT_EQ(offset(gen_strrcasestr(row.text, row.pattern)), row.folded_last);
  }
}

TEST(Strings, WildcardsMatchCountedText) {
  // '*' may match nothing and '?' needs exactly one character. '[' is an ordinary character. In
  // "a.c.c" the star must give up its first match of ".C" and extend to the last one.
  const struct {
    const char *pattern, *text;
    bool exact, folded;
  } cases[] = {
      {"a*c", "abbc", true, true}, {"a*c", "ac", true, true},     {"a*c", "acb", false, false},
      {"A?C", "abc", false, true}, {"*", "", true, true},         {"", "a", false, false},
      {"?", "", false, false},     {"*", "*a", true, true},       {"*ab*ab**", "aabaab", true, true},
      {"[", "{", false, false},    {"*.C", "a.c.c", false, true},
  };
  for (const auto& [pattern, text, exact, folded] : cases) {
    SCOPED_TRACE(std::string(pattern) + " against " + text);
    const int length = static_cast<int>(std::strlen(text));
    EXPECT_EQ(gen_wildmatch(pattern, text, length, true), exact);
    EXPECT_EQ(gen_wildmatch(pattern, text, length, false), folded);
  }
  // The text is only two bytes long as far as the matcher is concerned, so the c is not seen.
  EXPECT_TRUE(gen_wildmatch("*b", "abc", 2, true));
}

}  // namespace
