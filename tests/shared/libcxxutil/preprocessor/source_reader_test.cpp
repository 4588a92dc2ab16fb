/*
 * Writes small source files, reads them through a ut_source_reader and compares tokens, locations
 * and messages. A test opens a main file, then pulls tokens or raw text while the reader expands
 * macros, obeys directives and enters included files. Macros, hooks and messages belong to the
 * fixture and outlive a single reader, so a table can open a new one for each row.
 */
#include "shared/libcxxutil/preprocessor/source_reader.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/indgen/path.h"
#include "shared/viewpath/viewpath.h"
#include "tests/support/captured_messages.h"
#include "tests/support/file_fixtures.h"

namespace {

using namespace std::string_literals;

// Runs in a scratch directory, so that files go by short names.
class SourceReader : public testing::Test {
 protected:
  ut_source_reader& open(const std::string& contents, const char* name = "main", bool word_mode = true) {
    // The old reader goes first, before the file it may have been reading is written again.
    reader.reset();
    scratch.write(name, contents);
    reader.emplace(false, word_mode, &macros, &hooks);
    EXPECT_TRUE(reader->open(name));
    return *reader;
  }

  // Up to the first null, each with a '|' after it.
  std::string tokens() {
    // Null means either the end of the source or a failed include; after the latter, another call
    // carries on behind the directive.
    std::string all;
    while (const char* token = reader->next_token()) all += token + "|"s;
    return all;
  }

  std::string tokensOf(const std::string& contents) {
    open(contents);
    return tokens();
  }

  // The order matters on destruction: the reader goes first, while the macros and hooks it points
  // to, the message capture and the directory still exist.
  WorkingDirectory scratch;
  CapturedMessages messages;
  ut_macro_table macros;
  ut_simple_preprocessor_hooks hooks;
  std::optional<ut_source_reader> reader;
};

// In word mode a/b/c and 12abc are single tokens, but a slash cannot start a word. Pairs such as
// += and && stay together, while ==, ** and <= are split. LF, CR LF and a lone CR all end a line,
// and a backslash before one of them joins the lines. A % is a directive only when nothing but
// blanks precedes it.
TEST_F(SourceReader, CutsLinesIntoTokens) {
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},
      {"\n  # comment\na#b\n\"x # y\"", "a|\"x # y\"|"},
      {"0x1F a/b/c /d 12abc", "0x1F|a/b/c|/|d|12abc|"},
      {"+= *= == && || ++ -- ** <= ^=", "+=|*=|=|=|&&||||++|--|*|*|<|=|^=|"},
      {R"("a\"b""open\)", R"("a\"b"|"open\|)"},
      {"$ ${x $y", "$|$|{|x|$|y|"},
      {"a\0b \xE9"s, "ab|\xE9|"},
      {"a\r\nb\rc\nd\r", "a|b|c|d|"},
      {"a\\\nb\\\r\nc\\\rd", "abcd|"},
      {" \t%if 0\na\n%else\nb % c\n%endif", "b|%|c|"},
  };
  for (const auto& [contents, expected] : cases) EXPECT_EQ(tokensOf(contents), expected);

  open("12abc 0x1F a/b 0xy", "main", false);
  EXPECT_EQ(tokens(), "12|abc|0x1F|a|/|b|0|xy|");
  EXPECT_EQ(messages.take(), "");
}

TEST_F(SourceReader, TheLocationIsWhereTheLogicalLineStarts) {
  EXPECT_STREQ(ut_source_reader(false, true, nullptr, nullptr).location(), "");
  open("a \\\n b\n\n%define X\r\nc");
  for (const char* location :
       {"\"main\", line 1", "\"main\", line 1", "\"main\", line 5", "\"main\", At end of source"}) {
    reader->next_token();
    EXPECT_STREQ(reader->location(), location);
  }
  // A reader that has already opened its main file refuses another.
  EXPECT_FALSE(reader->open("main"));
}

// Outside strings only ${N} is expanded; inside them $N is too, but a bare N is not. Within the
// value of TEXT even the bare N is replaced, which turns its $N into $4. A value placed in a
// string is escaped again, so PATH keeps its backslash, tab and quotes. A comment in a value ends
// with that value, which lets the second ${PAIR} through.
TEST_F(SourceReader, MacrosExpandInsideAndOutsideStrings) {
  const std::pair<const char*, const char*> definitions[] = {
      {"N", "4"},     {"PAIR", "a ${N} # no more"},    {"EMPTY", ""},        {"PATH", "C:\\0xyz\t\"N\""},
      {"x10", "bad"}, {"TEXT", "N 0x10 ${N} ${U} $N"}, {"SELF", "x ${SELF}"}};
  for (const auto& [name, value] : definitions) macros.define(name, value);
  const std::string recursion = "error: \"main\", line 1: error: macro recursion detected for: \"SELF\"\n";
  const struct {
    const char* contents;
    const char* tokens;
    std::string message;
  } cases[] = {
      {"${PAIR}${PAIR} N ${EMPTY}\nb", "a|4|a|4|N|b|", ""},
      {R"("$N${N} N \$N $U $ ${ $")", R"("44 N \$N $U $ ${ $"|)", ""},
      {R"("$TEXT")", R"("4 0x10 4 ${U} $4"|)", ""},
      {R"("${PATH}")", R"("C:\\0xyz\t\"4\""|)", ""},
      {"${U} a", "U|a|", "error: macro not defined(U) ...\n"},
      {"\"${U}\"", "\"U\"|", "error: macro not defined(U) ...\n"},
      {"${SELF} a", "x|SELF|a|", recursion},
      {"\"${SELF}\"", "\"x ${SELF}\"|", recursion},
  };
  for (const auto& [contents, expected, message] : cases) {
    SCOPED_TRACE(contents);
    EXPECT_EQ(tokensOf(contents), expected);
    EXPECT_EQ(messages.take(), message);
    // Recursion marks the reader as failed; an undefined macro only prints a message and leaves
    // its name behind.
    EXPECT_EQ(reader->error_seen(), message == recursion);
  }
}

TEST_F(SourceReader, TokensStayInPlaceHoweverLongTheLineGrows) {
  std::string many;
  for (int i = 0; i < 20'000; ++i) many += "word ";
  macros.define("MANY", many.c_str());
  // MANY is 100,000 characters long, so the line has to grow a great deal after this pointer is
  // handed out. Moving the finished tokens would leave it dangling.
  const char* first = open("first ${MANY} \"$MANY\"").next_token();
  while (!reader->at_end_of_line()) reader->next_token();
  EXPECT_STREQ(first, "first");
}

TEST_F(SourceReader, LookingAheadConsumesOnlyWhatMatches) {
  macros.define("M", "m1 m2");
  ut_source_reader& source = open("ab cd\n\"q\\\"\" \"r\" ${M} dropped\nraw ${M}; rest # all\nlast one");
  EXPECT_FALSE(source.accept("b"));
  EXPECT_EQ(source.accept_either("x", "a"), 2);
  // The first alternative wins although the longer "b c" would match as well.
  EXPECT_EQ(source.accept_either("b", "b c"), 1);
  EXPECT_EQ(source.next_token_unless("c"), nullptr);
  EXPECT_EQ(source.next_token_unless_either("x", "cd"), nullptr);
  // The two calls before this one met a match and consumed nothing, so cd is still there and is
  // returned now. It has no quotes, which is why unquoting gives null.
  EXPECT_EQ(source.unquote_token(source.next_token_unless("d")), nullptr);
  EXPECT_TRUE(source.at_end_of_line());
  EXPECT_EQ(source.next_token_on_line(), nullptr);
  EXPECT_FALSE(source.at_end());

  EXPECT_STREQ(source.unquote_token(source.next_token()), "q\"");
  const char* older = source.next_token();
  EXPECT_STREQ(source.next_token(), "m1");
  // Only the latest token can be unquoted, and m1 has been read since.
  EXPECT_EQ(source.unquote_token(older), nullptr);
  source.skip_line();

  // The line does start with raw, so nothing is read. The next call takes the raw text up to the
  // semicolon, with the macro unexpanded and the semicolon left in place.
  EXPECT_EQ(source.read_until_unless(";", "raw"), nullptr);
  EXPECT_STREQ(source.read_until_unless(";", "x"), "raw ${M}");
  EXPECT_STREQ(source.rest_of_text(), "; rest # all");
  EXPECT_STREQ(source.read_until("absent"), "last one");
  EXPECT_TRUE(source.at_end());
  EXPECT_EQ(source.rest_of_text(), nullptr);
}

TEST_F(SourceReader, UnmetExpectationsAreErrorsButWarningsAreNot) {
  ut_source_reader& source = open("a 0x100000005 b");
  EXPECT_TRUE(source.expect("a"));
  // Only the low 32 bits are kept: 0x100000005 gives 5.
  EXPECT_EQ(source.expect_number(), 5U);
  source.warning("odd %d", 5);
  EXPECT_FALSE(source.error_seen());
  EXPECT_EQ(source.expect_number(), 0U);
  // The failed expect_number has already consumed b, so this one meets the end of the source.
  EXPECT_FALSE(source.expect("c"));
  EXPECT_TRUE(source.error_seen());
  EXPECT_EQ(messages.take(),
            "warning: \"main\", line 1: warning: odd 5\n"
            "error: \"main\", line 1: error: expected a number, got \"b\"\n"
            "error: \"main\", At end of source: error: expected \"c\", got \"\"\n");
}

TEST_F(SourceReader, AFatalReaderPrintsRawAndExitsAtAnError) {
  // The hook records the status and returns, so the test survives the fatal error.
  const ScopedValue on_exit(gen_exit_hook, [](int status) { gen_message("exit %d", status); });
  ut_source_reader fatal(true, true, nullptr, nullptr);
  fatal.warning(nullptr);
  fatal.error("%s", "e");
  EXPECT_EQ(messages.take(), ": warning: \n: error: e\nexit 1\n");
}

TEST_F(SourceReader, IncludesResolveAgainstTheIncludingFile) {
  // The last %endif closes the %if 1 of the main file, so conditionals may span files. __DIR__ is
  // d again once e/two has ended.
  scratch.write("d/one", "\"$__DIR__\"\n%include \"e/two\"\n\"$__DIR__\"\n%endif");
  scratch.write("d/e/two", "two\n%define FROM_TWO 2");
  EXPECT_EQ(tokensOf("%if 1\n%include \"d/one\"\n${FROM_TWO} \"$__DIR__\"\n%if 0\n%include \"absent\"\n%endif"),
            "\"d\"|two|\"d\"|2|\"\"|");
  reader.reset();
  EXPECT_EQ(messages.take(), "");
}

TEST_F(SourceReader, TheDirectoryMacroWorksHoweverTheMainFileIsNamed) {
  scratch.write("x", "top");
  scratch.write("d/x", "inner");
  // __DIR__ is empty here, yet /x must still mean the file beside main and not one at the root.
  EXPECT_EQ(tokensOf("%include \"${__DIR__}/x\""), "top|");
  open("%include \"${__DIR__}/x\"", "d/main");
  EXPECT_EQ(tokens(), "inner|");
}

// Upper case sorts first, as B is 0x42 and a is 0x61. The directory d/z.cfg matches the pattern
// but is passed over, and a pattern without matches adds nothing.
TEST_F(SourceReader, IncludeManyTakesTheMatchingFilesInByteOrder) {
  for (const std::string name : {"d/a.cfg", "d/B.cfg", "d/c.txt", "d/z.cfg/inner.cfg", "top.cfg"}) {
    scratch.write(name, name);
  }
  EXPECT_EQ(tokensOf("%include_many \"d/*.cfg\"\n%include_many \"d/*.none\"\n%include_many \"*.cfg\"\n\"$__DIR__\""),
            "d/B|.|cfg|d/a|.|cfg|top|.|cfg|\"\"|");
  std::vector<std::string> names;
  for (const UTString& path : *reader->files_read()) names.emplace_back(gen_basename(path.c_str()));
  EXPECT_EQ(names, (std::vector<std::string>{"main", "B.cfg", "a.cfg", "top.cfg"}));
}

TEST_F(SourceReader, AFailedIncludeEndsOneRequestAndTheNextReadsOn) {
  scratch.write("a.cfg", "a");
  macros.define("EMPTY", "");
  // Refuses the .cfg files, so that the last row finds a.cfg in the directory listing and then
  // fails to open it.
  hooks.open = [](void*, const char* path, const char* mode) {
    return std::string_view(path).ends_with(".cfg") ? nullptr : V_fopen(path, mode);
  };
  const std::pair<std::string, std::string> cases[] = {
      {"%include \"absent\"", "could not open \"absent\" "},
      {"%include \"${EMPTY}\"", "could not open \"\" "},
      {"%include_many \"a*.cfg\"", "Unsupported format for include_quirn"},
      {"%include_many \"absent/*.cfg\"", "could not open directory \"absent\" "},
      {"%include_many \"*.cfg\"", "could not open \".\\a.cfg\" "},
  };
  for (const auto& [directive, message] : cases) {
    EXPECT_EQ(tokensOf("before\n" + directive + "\nafter"), "before|");
    EXPECT_EQ(messages.take(), "error: \"main\", line 2: error: " + message + "\n");
    EXPECT_TRUE(reader->error_seen());
    EXPECT_EQ(tokens(), "after|");
  }
}

}  // namespace
