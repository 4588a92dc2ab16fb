/*
 * Exercises reading, writing and copying of files on real files in a working directory. The
 * fixture writes given bytes to a numbered file and opens it; readAll then calls a line or token
 * reader until it returns null, passing the same growing buffer each time. Failures are told apart
 * by return codes, a null or a fallback text, and the one function that ends the process on
 * failure runs in a child.
 */
#include "shared/indgen/text_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/indgen/file_kind.h"
#include "shared/owners/stream.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

using Texts = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the directory, buffer and file number start
// afresh every time.
class TextFile : public testing::Test {
 protected:
  // Each call makes a new file, so two streams from one test can be open together without sharing
  // content. Binary mode keeps CR and LF as written.
  Stream holding(const std::string& bytes) {
    return Stream(std::fopen(here.write("input" + std::to_string(++inputs_), bytes).c_str(), "rb"));
  }

  // Each text is copied at once because the next read reuses the buffer.
  template <typename Reader>
  Texts readAll(const std::string& bytes, Reader read) {
    const Stream stream = holding(bytes);
    Texts texts;
    while (const char* text = read(stream.get(), &buffer.text, &buffer.capacity)) texts.emplace_back(text);
    return texts;
  }

  // Bare names such as "f" or "output" in the tests resolve here.
  WorkingDirectory here;
  LineBuffer buffer;

 private:
  int inputs_ = 0;
};

TEST_F(TextFile, LinesEndInLfCrLfOrCr) {
  EXPECT_EQ(readAll("\n", gen_readline), Texts{""});
  // A lone CR before the end gives no line at all, although a CR after text ends that line
  // normally.
  EXPECT_EQ(readAll("\r", gen_readline), Texts{});
  EXPECT_EQ(readAll("a\nb\r\nc\r", gen_readline), (Texts{"a", "b", "c"}));
  // 0xFF as a signed char equals the usual end-of-file value -1, so this last byte shows that the
  // two are kept apart.
  EXPECT_EQ(readAll("a\r\rb\xFF", gen_readline), (Texts{"a", "", "b\xFF"}));
}

TEST_F(TextFile, LineBufferGrowsJustBeforeItIsFull) {
  // The terminator needs a byte: 247 characters fit in 248, but 248 do not. Each growth doubles
  // the size and adds 8, so 248 becomes 504 and then 1016. The lengths must rise, since the buffer
  // is kept between rounds.
  for (const auto& [length, capacity] : {std::pair{1, 248}, {247, 248}, {248, 504}, {504, 1016}}) {
    const std::string line(length, 'x');
    EXPECT_EQ(readAll(line, gen_readline), Texts{line});
    EXPECT_EQ(buffer.capacity, capacity);
  }
}

TEST_F(TextFile, TrimmingDropsBlanksAndOnRequestCommentsAndEmptyLines) {
  // The second line is empty only once its comment is gone, so skipping has to come after
  // stripping.
  const auto trimmed = [&](bool skip_empty, bool strip_comments) {
    return readAll(" \t\n # note\n x #y\n", [&](std::FILE* stream, char** text, int* capacity) {
      return gen_readline_trim(stream, text, capacity, skip_empty, strip_comments);
    });
  };
  EXPECT_EQ(trimmed(true, true), Texts{"x"});
  EXPECT_EQ(trimmed(false, true), (Texts{"", "", "x"}));
  EXPECT_EQ(trimmed(true, false), (Texts{"# note", "x #y"}));
}

TEST_F(TextFile, TokensAndWholeLinesMayHaveAnyLength) {
  // 250 characters exceed the initial capacity of 248 and force the buffer to grow in the middle
  // of a token.
  const std::string token(250, 't');
  EXPECT_EQ(readAll("  ab\n" + token + "\tc ", gen_readtoken), (Texts{"ab", token, "c"}));

  const std::string line = std::string(5000, 'x') + "\n";
  const Stream stream = holding(line + "last");
  // gen_fgetline keeps the new-line and returns "" at the end, so a loop waiting for null would
  // not stop; null is for a null stream.
  for (const std::string& expected : Texts{line, "last", ""})
    EXPECT_EQ(take_string(gen_fgetline(stream.get())), expected);
  EXPECT_EQ(gen_fgetline(nullptr), nullptr);
}

TEST_F(TextFile, CountsAnUnfinishedLastLine) {
  // Text after the last new-line counts as a line. A missing file gives 0, the same as an empty
  // one.
  for (const auto& [text, lines] : {std::pair{"", 0}, {"a", 1}, {"a\n", 1}, {"\n\n", 2}, {"a\r\nb", 2}})
    EXPECT_EQ(gen_countlines(here.write("f", text).c_str()), lines) << text;
  EXPECT_EQ(gen_countlines("missing"), 0);
}

TEST_F(TextFile, FallbackStandsInOnlyForAMissingFirstLine) {
  // The parts are joined into one path and null parts are skipped. A blank first line is still a
  // line and returns "", so the fallback is used only when the file is empty or absent.
  here.write("d/e/marker", "first\r\nsecond\n");
  here.write("d/blank", "\nsecond");
  here.write("d/empty", "");
  EXPECT_EQ(take_string(gen_readfirstline_in("d", "e", "marker", "x")), "first");
  EXPECT_EQ(take_string(gen_readfirstline_in("d/e/marker", nullptr, nullptr, "x")), "first");
  EXPECT_EQ(take_string(gen_readfirstline_in("d", nullptr, "blank", "x")), "");
  EXPECT_EQ(take_string(gen_readfirstline_in("d", "empty", nullptr, "x")), "x");
  EXPECT_EQ(take_string(gen_readfirstline_in("d", "missing", nullptr, nullptr)), kNullText);
}

TEST_F(TextFile, LoadingTellsAnEmptyFileFromAnUnreadableOne) {
  here.write("f", "some text");
  here.write("empty", "");
  here.makeDirectory("d");
  const struct {
    const char* path;
    int result, size;
    std::string text;
  } cases[] = {{"f", 0, 9, "some text"}, {"empty", 0, 0, ""}, {"missing", -1, 0, kNullText}, {"d", -1, 0, kNullText}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path);
    char* text = nullptr;
    // The preset -1 shows that the size is set to 0 even when loading fails.
    int size = -1;
    EXPECT_EQ(gen_loadfile(row.path, &text, &size), row.result);
    EXPECT_EQ(take_string(text), row.text);
    EXPECT_EQ(size, row.size);
  }

  std::string start = "......";
  EXPECT_EQ(gen_readfilen("f", start.data(), 4), 4);
  // Four bytes are stored and no terminator, so the fifth character is still a dot.
  EXPECT_EQ(start, "some..");
  EXPECT_EQ(take_string(gen_readfile("f")), "some text");
  // An empty file is a success for gen_loadfile but ends the process here, hence the child.
  expect_child_exit([] { gen_readfile("empty"); }, 1, "fatal: Cannot open file 'empty'\n");
}

TEST_F(TextFile, WordsComeAsATerminatedVector) {
  int count = -1;
  // The vertical tab separates words here, although gen_isspace does not accept it.
  char** words = gen_readwords(here.write("f", " one\ttwo\v\n3").c_str(), &count);
  EXPECT_EQ(Texts(words, words + count), (Texts{"one", "two", "3"}));
  EXPECT_EQ(words[count], nullptr);
  gen_freestrvec_n(words, count);

  // Blank text gives a vector holding just its null end, which still has to be released; empty
  // text gives no vector. The count may be null.
  const GenBlock<char*> none(gen_splitwords("  ", &count));
  EXPECT_EQ(none[0], nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(gen_splitwords("", nullptr), nullptr);
  EXPECT_EQ(gen_readwords(nullptr, &count), nullptr);
}

TEST_F(TextFile, AppendsAndConcatenates) {
  EXPECT_EQ(gen_fappendf("log", "%s=", "a"), 0);
  EXPECT_EQ(gen_fappendf("log", "%d", 42), 0);
  EXPECT_EQ(gen_fappendf("missing/log", "x"), -1);

  const std::string long_text(20000, 'x');
  const Stream output(std::fopen("output", "wb"));
  EXPECT_EQ(gen_catfile("log", output.get()), 0);
  EXPECT_EQ(gen_catfile(here.write("long", long_text).c_str(), output.get()), 0);
  // The output stream is still open, so gen_catfile must have flushed what it wrote.
  EXPECT_EQ(here.read("output"), "a=42" + long_text);
  EXPECT_EQ(gen_catfile("missing", output.get()), -1);
  EXPECT_EQ(gen_catfile("log", holding("read-only").get()), -1);
}

TEST_F(TextFile, CopyingAnOddCountEatsThePadByte) {
  const std::string rest(3000, 'r');
  const Stream input = holding("abc-de" + rest);
  Stream output(std::fopen("output", "wb"));
  // The order matters: 3 copies "abc" and also consumes the '-', 2 is even and copies "de" alone,
  // 0 moves nothing, and -1 copies all that remains.
  for (const int count : {3, 2, 0, -1}) EXPECT_EQ(gen_copystream(input.get(), output.get(), count), 0);
  // Closing the stream writes out its buffer before the file is read.
  output.reset();
  EXPECT_EQ(here.read("output"), "abcde" + rest);
}

TEST_F(TextFile, CopyingTellsWhichSideFailed) {
  const Stream write_only(std::fopen("output", "wb"));
  // An input that ends before the count is reached is an input failure, -1; an output that cannot
  // be written gives -2. With a count of -1 the end is normal, but a stream that cannot be read
  // still fails.
  EXPECT_EQ(gen_copystream(holding("ab").get(), write_only.get(), 3), -1);
  EXPECT_EQ(gen_copystream(holding("ab").get(), holding("").get(), 2), -2);
  EXPECT_EQ(gen_copystream(Stream(std::fopen("other", "wb")).get(), write_only.get(), -1), -1);
}

TEST_F(TextFile, ArchivesAreKnownByTheirFirstLine) {
  CapturedMessages messages;
  // The new-line belongs to the mark: "!<arch>" without it gives 0, begun but incomplete, whereas
  // unrelated or empty content gives 1.
  const std::pair<const char*, int> cases[] = {{"!<arch>\nx", 2},    {"<aiaff>\n", 3}, {"!<elfa>\n", 4},
                                               {"!<arch64>\n", 5},   {"!<arx", 0},     {"!<arch>", 0},
                                               {"!<arch64>\r\n", 6}, {"text", 1},      {"", 1}};
  for (const auto& [start, kind] : cases) {
    const Stream stream = holding(start);
    EXPECT_EQ(gen_archivekind(stream.get(), nullptr), kind) << start;
    // The stream is back at its start, so the caller can read the file from the beginning.
    EXPECT_EQ(std::ftell(stream.get()), 0);
  }
  // One message for the whole table shows that only the CR LF row reports anything; the null name
  // appears as <unknown>.
  EXPECT_EQ(messages.take(),
            "error: archive file '<unknown>' has had carriage-returns (\\r)\n\tinserted before new-lines (\\n) and is "
            "unusable.\n\tNOTE: This can be caused by some Windows archive managers, which\n\tcan corrupt binary files "
            "unless automatic CR/LF conversion is\n\texplicitly disabled.\n");

  // A hex escape runs on through every hex digit, so a plain E after \x7F would be drawn into it;
  // all bytes are therefore escaped.
  EXPECT_TRUE(gen_iself(holding("\x7F\x45\x4C\x46\x01").get()));
  EXPECT_FALSE(gen_iself(holding("\x7F\x45\x4C").get()));
  EXPECT_FALSE(gen_iself(nullptr));
}

}  // namespace
