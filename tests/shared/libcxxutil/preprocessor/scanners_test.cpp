/*
 * Checks the pointer-based scanners and the quoting functions against tables of short texts. A
 * scanner returns where its piece ends, which is the start of the text if nothing matches; the
 * copying variants return a heap copy and give that end through a second argument.
 */
#include "shared/libcxxutil/preprocessor/scanners.h"

#include <string>

#include <gtest/gtest.h>

#include "shared/libcxxutil/preprocessor/quoting.h"
#include "shared/owners/gen_ptr.h"

namespace {

// An unclosed quote runs to the end of the text, and a final backslash must not carry the scan
// past the terminator. "0xyz" yields only the 0 because no hex digit follows the x, and "089"
// stops at the 8 because a leading 0 means octal.
TEST(Scanners, EachStopsAtTheEndOfItsPiece) {
  const struct {
    const char* (*scan)(const char*);
    const char* text;
    const char* rest;
  } cases[] = {
      {ut_skip_blanks, " \t\nx", "\nx"},
      {ut_trim_end, " a b \t", " \t"},
      {ut_trim_end, "  ", "  "},
      {ut_comment_start, R"(a "#\"#'" '#"' # b)", "# b"},
      {ut_comment_start, R"("open # \)", ""},
      {ut_ident_end, "_a1/b", "/b"},
      {ut_ident_end, "1a", "1a"},
      {ut_ident_end, "a\xE9", "\xE9"},
      {ut_word_end, "1a/_b.c", ".c"},
      {ut_word_end, R"("a\" b)", " b"},
      {ut_word_end, "\"a\nb\"", "\nb\""},
      {ut_quoted_end, R"("a\"\\" b)", " b"},
      {ut_quoted_end, R"("a\)", ""},
      {ut_number_end, "0x1Fg", "g"},
      {ut_number_end, "0xyz", "xyz"},
      {ut_number_end, "089", "89"},
      {ut_hex_number_end, "1Fg", "g"},
      {ut_scaled_number_end, "4KB", "B"},
      {ut_scaled_number_end, "4k", "k"},
      {ut_scaled_number_end, "K", "K"},
  };
  for (const auto& [scan, text, rest] : cases) EXPECT_STREQ(scan(text), rest) << text;
  EXPECT_EQ(ut_parse_hex_number("1F", nullptr), 31U);
}

TEST(Scanners, CopiesLeaveTheQuotesOut) {
  const struct {
    char* (*copy)(const char*, const char**);
    const char* text;
    const char* result;
    const char* rest;
  } cases[] = {
      {ut_ident_dup, "a1 b", "a1", " b"},
      {ut_word_dup, "a/b c", "a/b", " c"},
      {ut_word_dup, "\"a b\"c", "a b", "c"},
      {ut_word_dup, "\"open", "open", ""},
      {ut_word_dup, "\"", "", ""},
      {ut_unquote_dup, R"("a\tb" c)", "a\tb", " c"},
      {ut_unquote_dup, "a", nullptr, nullptr},
  };
  for (const auto& [copy, text, result, rest] : cases) {
    // Starts as null because the row without an opening quote expects no end at all.
    const char* end = nullptr;
    EXPECT_STREQ(GenString(copy(text, &end)).get(), result) << text;
    EXPECT_STREQ(end, rest) << text;
  }
}

// Octal escapes take at most three digits and hex ones two: \1011 is A then 1, and \x414 is A then
// 4. An unknown escape such as \q loses only its backslash.
TEST(Quoting, EscapesAreUndoneInPlace) {
  const std::pair<std::string, const char*> cases[] = {
      {R"("\101\x41\x4a")", "AAJ"}, {R"("\18\1011")", "\0018A1"},
      {R"("\7\q\?\'")", "7q?'"},    {R"("\x414\377")", "A4\xFF"},
      {R"("a\xg")", "a"},           {R"("\a\b\f\n\r\t\v")", "\a\b\f\n\r\t\v"},
      {R"("open\)", "open\\"},      {R"("a" b)", "a"},
  };
  // The pair is copied, not bound by reference, because unquoting writes over the buffer it reads.
  for (auto [quoted, plain] : cases) EXPECT_STREQ(ut_unquote(quoted.data(), quoted.c_str()), plain);
}

TEST(Quoting, EveryByteSurvivesQuotingAndUnquoting) {
  EXPECT_STREQ(GenString(ut_quote("\t\"\\'\1\4$")).get(), "\"\\t\\\"\\\\\\'\\\1\4$\"");
  EXPECT_EQ(ut_quote(nullptr), nullptr);

  // Zero is left out because it would end the C string.
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  const GenString quoted(ut_quote(all.c_str()));
  EXPECT_EQ(ut_unquote(quoted.get(), quoted.get()), all);
}

}  // namespace
