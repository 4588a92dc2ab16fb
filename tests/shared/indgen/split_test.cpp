/*
 * Cuts texts into pieces and compares them with tables. The two delimiter splitters share a
 * signature, so pieces can drive either one and show each piece in angle brackets, which makes
 * empty ones visible. Quoted words and the parts of a URL are checked separately, with the
 * remainder of the text or the path compared as a plain pointer into it.
 */
#include "shared/indgen/split.h"

#include <string>

#include <gtest/gtest.h>

#include "shared/indgen/url.h"
#include "tests/support/library_string.h"

namespace {

// The text is taken by value because the splitters end each piece inside the buffer. The same
// pointer is passed in and written back, which carries the position from call to call.
std::string pieces(decltype(gen_strtok) split, std::string text, const char* delimiters) {
  std::string found;
  char* next = text.data();
  while (const char* piece = split(next, delimiters, &next)) found.append("<").append(piece).append(">");
  return found;
}

TEST(Split, TokensSkipDelimitersAndFieldsDoNot) {
  // gen_strtok swallows runs of delimiters; gen_strsep returns the empty field between them, but
  // none after a final delimiter, so ",," has two fields and not three. Without delimiters the
  // first returns the whole text and the second nothing.
  const struct {
    const char *text, *delimiters, *tokens, *fields;
  } cases[] = {
      {"a,,b", ",", "<a><b>", "<a><><b>"},
      {";a b,", ", ;", "<a><b>", "<><a><b>"},
      {",,", ",", "", "<><>"},
      {"a,b", "", "<a,b>", ""},
      {"", ",", "", ""},
  };
  for (const auto& [text, delimiters, tokens, fields] : cases) {
    EXPECT_EQ(pieces(gen_strtok, text, delimiters), tokens) << text;
    EXPECT_EQ(pieces(gen_strsep, text, delimiters), fields) << text;
  }
}

TEST(Split, WordsEndAtTheFirstSpaceOutsideQuotes) {
  // Exactly one space is consumed, so "a  b" leaves " b". Quotes around the whole word are
  // removed, those inside it, as in x="a b", are kept. A backslash stops a quote from counting but
  // stays in the word. The rest is null when the word reaches the end of the text, and "" when a
  // space was last.
  const struct {
    const char *text, *word, *rest;
  } cases[] = {
      {"a  b", "a", " b"},
      {" a", "", "a"},
      {R"("a b" c)", "a b", "c"},
      {R"(x="a b" )", R"(x="a b")", ""},
      {R"(a\" b)", R"(a\")", "b"},
      {R"("a\\" b)", R"(a\\)", "b"},
      {R"("""a""")", R"("a")", nullptr},
      {R"(")", "", nullptr},
      {R"(a\)", R"(a\)", nullptr},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    char* word = nullptr;
    // A preset value shows that a null rest was really written.
    const char* rest = "unset";
    gen_nextword(row.text, &word, &rest);
    EXPECT_EQ(take_string(word), row.word);
    EXPECT_STREQ(rest, row.rest);
  }
}

TEST(Url, PartsLieAroundTheFirstSchemeMark) {
  // The split happens at the first "://" even when gen_isurl rejects the text, as it does for a
  // scheme containing '/' or ':'. A missing path is "" once the mark is found, and null without
  // it.
  const struct {
    const char* text;
    bool is_url;
    const char *scheme, *host, *path;
  } cases[] = {
      {"tcp://box:80/a://b", true, "tcp", "box:80", "/a://b"},
      {"tcp://box", true, "tcp", "box", ""},
      {"a/b://c/", false, "a/b", "c", "/"},
      {"a:b://c", false, "a:b", "c", ""},
      {"C:/dir", false, "<null>", "<null>", nullptr},
      {nullptr, false, "<null>", "<null>", nullptr},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    EXPECT_EQ(gen_isurl(row.text), row.is_url);
    EXPECT_EQ(take_string(gen_urlscheme(row.text)), row.scheme);
    EXPECT_EQ(take_string(gen_urlhostdup(row.text)), row.host);
    EXPECT_STREQ(gen_urlpath(row.text), row.path);
  }
}

}  // namespace
