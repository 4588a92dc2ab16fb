/*
 * Checks the escaping and quoting of C strings and the way back. Fixed texts pin down the spelling
 * of the escapes, and a run over pairs of bytes confirms that unescaping restores what escaping
 * produced. Other tables cover how far a single escape reaches and which quote character suits a
 * text.
 */
#include "shared/indgen/escape.h"

#include <array>

#include <gtest/gtest.h>

#include "tests/support/library_string.h"

namespace {

TEST(Escape, QuotesAlwaysAndControlsOnRequest) {
  // Quoting escapes both kinds of quote and the backslash but leaves the newline raw;
  // gen_escapestr also spells out control characters.
  EXPECT_EQ(take_string(gen_dquote("a\"'\\\n")), "\"a\\\"\\'\\\\\n\"");
  EXPECT_EQ(take_string(gen_squote("")), "''");
  EXPECT_EQ(take_string(gen_escapestr("\"\a\b\t\n\v\f\r\x04\x1B")), "\\\"\\a\\b\\t\\n\\v\\f\\r\x04\x1B");
  // An octal escape is cut short only if the next character cannot extend it: byte 1 before '8'
  // becomes \1, but byte 2 before '7' needs all three digits.
  EXPECT_EQ(take_string(gen_escapestr("\0018\0027\003")), R"(\18\0027\3)");
  EXPECT_EQ(gen_dquote(nullptr), nullptr);
}

TEST(Escape, EveryPairOfBytesSurvivesTheRoundTrip) {
  // Starts at 1 because a zero byte would end the text.
  for (int first = 1; first <= 255; ++first) {
    for (int second = 1; second <= 255; ++second) {
      const std::array<char, 3> text{static_cast<char>(first), static_cast<char>(second)};
      const GenString escaped(gen_escapestr(text.data()));
      ASSERT_EQ(take_string(gen_unescapestr(escaped.get())), text.data());
    }
  }
}

TEST(Escape, SequencesStopAtTheirLongestForm) {
  const struct {
    const char* text;
    int value, used;
  } cases[] = {
      {"ab", 'a', 1},       {R"(\1011)", 'A', 4}, {R"(\777)", 255, 4}, {R"(\18)", 1, 2},  {R"(\x4g)", 4, 3},
      {R"(\xFf0)", 255, 4}, {R"(\xg)", 0, 2},     {R"(\q)", 'q', 2},   {R"(\8)", '8', 2}, {"\\", 0, 1},
  };
  // Octal escapes take at most three digits, so \1011 yields 'A' after four characters, and \777
  // keeps only its low eight bits, 255. A lone backslash yields 0 and leaves the cursor on the
  // terminator.
  for (const auto& [text, value, used] : cases) {
    const char* cursor = text;
    EXPECT_EQ(static_cast<unsigned char>(gen_unescapechar(cursor)), value) << text;
    EXPECT_EQ(cursor - text, used) << text;
  }
}

TEST(Escape, UnquotingDependsOnTheOpeningQuote) {
  const struct {
    const char *text, *dequoted, *unquoted;
  } cases[] = {
      {R"("a\"b"'c\x41")", R"(a"b'cA)", R"(a"b'cA)"},
      {R"('a\'b"\x41')", R"(a'b"A)", R"(a\'b"\x41)"},
      {R"(a"\x41")", R"(a"A")", R"(a"\x41")"},
      {"'", "", ""},
      {"", "", ""},
      {nullptr, "<null>", "<null>"},
  };
  // gen_dequote decodes escapes in each of these texts, while gen_unquote does so only after an
  // opening double quote: in single quotes \x41 becomes A for the first and stays as written for
  // the second.
  for (const auto& [text, dequoted, unquoted] : cases) {
    EXPECT_EQ(take_string(gen_dequote(text)), dequoted);
    EXPECT_EQ(take_string(gen_unquote(text)), unquoted);
  }
  // With false the backslashes stay, and the '|' is dropped even after one.
  EXPECT_EQ(take_string(gen_unescape(R"(|a\|\n)", '|', false)), R"(a\\n)");
}

TEST(Escape, QuotesAreChosenByWhatTheTextHolds) {
  EXPECT_EQ(take_string(gen_quoteifneeded(R"(a\b)", true)), R"(a\b)");
  EXPECT_EQ(take_string(gen_quoteifneeded(R"(a \b)", true)), R"("a \\b")");
  EXPECT_EQ(take_string(gen_quoteifneeded(R"(a"\b)", false)), R"('a"\b')");

  // A quote of 0 means that none is chosen, either because the text needs none or, as with '",
  // because it holds both kinds.
  const struct {
    const char* text;
    char quote;
  } cases[] = {{"a\xE9", 0},  {"", '"'},   {"a\vb", '"'}, {"f(\")", '"'}, {"a;", '"'},
               {"a\"", '\''}, {"a'", '"'}, {"'\"", 0},    {"`a b`", 0}};
  for (const auto& [text, quote] : cases) EXPECT_EQ(gen_quotecharfor(text), quote) << text;
}

}  // namespace
