/*
 * Exercises file wrappers that report their own failures. A failed open or seek ends the process,
 * so those cases run in a child whose exit code and output are compared. Failed reads, writes and
 * closes come back to the caller, so their messages are captured in place and compared in the
 * order of the calls.
 */
#include "shared/indgensys/safe_io.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "shared/owners/stream.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

std::string fatal(const std::string& text, int error) { return "fatal: " + text + ": " + std::strerror(error) + "\n"; }

TEST(SafeIo, AppendingStartsAtTheEnd) {
  const WorkingDirectory here;
  CapturedMessages messages;
  std::FILE* stream = gen_safe_fopen(here.write("f", "abc").c_str(), nullptr, "ab");
  // Checked before anything is written, since C leaves the starting position of an append stream
  // to the implementation.
  EXPECT_EQ(std::ftell(stream), 3);
  EXPECT_EQ(gen_safe_fwrite("f", "defg", 2, 2, stream), 2);
  EXPECT_EQ(gen_safe_fclose("f", nullptr, stream), 0);
  EXPECT_EQ(here.read("f"), "abcdefg");
  EXPECT_EQ(messages.take(), "");
}

TEST(SafeIo, FailingToOpenOrSeekIsFatal) {
  const WorkingDirectory here;
  const Stream stream(std::fopen(here.write("f", "abc").c_str(), "rb"));
  expect_child_exit([] { gen_safe_fopen(".", nullptr, "r"); }, 1, fatal("Unable to open . for input", EISDIR));
  // The %n must come out as plain text, so the name may not be used as a format.
  expect_child_exit([] { gen_safe_fopen("no/%n", "log", "w"); }, 1,
                    fatal("Unable to open log 'no/%n' for output", ENOENT));
  expect_child_exit([&] { gen_safe_fseek("f", stream.get(), -5, SEEK_SET); }, 1,
                    fatal("seek failed to -5 in 'f'", EINVAL));
  expect_child_exit([&] { gen_safe_fseek64(nullptr, stream.get(), -0x100000000, SEEK_SET); }, 1,
                    fatal("seek failed to 0xffffffff00000000 in file", EINVAL));
}

TEST(SafeIo, OtherFailuresAreReportedAndReturned) {
  const WorkingDirectory here;
  const Stream stream(std::fopen(here.write("f", "abcde").c_str(), "rb"));
  CapturedMessages messages;
  char buffer[8] = {};
  const GenBlock<char> block(static_cast<char*>(gen_safe_freadblock("f", stream.get(), nullptr, 2)));
  EXPECT_EQ(std::string(block.get(), 2), "ab");
  // Two of the five bytes are gone, so three remain; a short read that got something adds no
  // message.
  EXPECT_EQ(gen_safe_fread("f", buffer, 1, 8, stream.get()), 3);

  // With errno at zero the two read messages are expected to end without an error text.
  errno = 0;
  EXPECT_EQ(gen_safe_fread64(nullptr, buffer, 1, 8, stream.get()), 0);
  EXPECT_EQ(gen_safe_freadblock("f", stream.get(), buffer, 1), buffer);
  EXPECT_EQ(gen_safe_fread("f", nullptr, 1, 8, stream.get()), -1);
  EXPECT_EQ(gen_safe_fclose("x", "output file", nullptr), -1);
  EXPECT_EQ(messages.take(),
            "fatal: Error reading from file\nfatal: Error reading from 'f'\n"
            "error: internal: null buffer passed to gen_safe_fread\n"
            "error: Attempt to close NULL file output file 'x'\n");

  // The stream was opened for reading, so the write fails. The system's reason may follow the
  // message, hence the match on its beginning.
  EXPECT_EQ(gen_safe_fwrite("f", "x", 1, 1, stream.get()), 0);
  EXPECT_TRUE(messages.take().starts_with("fatal: Error writing to 'f'"));
}

}  // namespace
