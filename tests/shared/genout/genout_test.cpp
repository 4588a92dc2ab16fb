/*
 * Compares what the message functions print, log and return as exit status with fixed texts.
 * Reports and fatal exits run in child processes, since they write to standard error, end the
 * process or change the program name. Where a test must outlive a failed assertion, it swaps the
 * global hooks for a while instead and reads the captured text.
 */
#include "shared/genout/genout.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/owners/scope_exit.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

constexpr char kUnknownCode[] = "DOMESSAGE Unknown Code";

TEST(Messages, ReachStandardErrorAndTheHostLog) {
  const std::string no_such_file = std::strerror(ENOENT);
  // Longer than a log record holds: all 5000 characters are printed, but only the first 4095 are
  // logged.
  const std::string long_text(5000, 'x');
  const struct {
    std::function<void()> report;
    std::string printed, record_name, logged;
  } cases[] = {
      {[] { gen_error("x%d", 1); }, "p: error: x1\n", "error", "p: error: x1"},
      {[] { gen_warning("%s", "x\n"); }, "p: warning: x\n\n", "warning", "p: warning: x\n"},
      {[] { gen_info(""); }, "p: info: \n", "info", "p: info: "},
      {[] { gen_message("raw\n"); }, "raw\n", kUnknownCode, "raw\n"},
      {[] { gen_report(kMessageWithErrno, "x"); }, "p: x\n", kUnknownCode, "p: x"},
      {[] { gen_message(nullptr); }, "", kUnknownCode, ""},
      {[&] { gen_message("%s", long_text.c_str()); }, long_text + "\n", kUnknownCode, long_text.substr(0, 4095)},
      // The first report consumes the error number.
      {[] { gen_perror("a"), gen_perror("b"); }, "p: fatal: a: " + no_such_file + "\np: fatal: b\n", "fatal",
       "p: fatal: a: " + no_such_file},
  };
  for (const auto& test : cases) {
    const auto report = [&] {
      FakeHostLog log;
      gen_setprogname("p");
      // Gives gen_perror an error to describe. The program name and errno are set just before the
      // report, so nothing done earlier can disturb them.
      errno = ENOENT;
      test.report();
      // The log drops one closing newline and no more: "x\n\n" is printed where "x\n" is logged.
      // Only the first record is compared, so the second gen_perror shows up in the printed text
      // alone.
      EXPECT_EQ(log.records().at(0), (HostLogRecord{4, test.record_name, test.logged}));
    };
    expect_child_exit(report, 0, test.printed);
  }
}

TEST(FatalExits, ReportAndEndTheProcess) {
  // A status of 0 makes gen_fatal print without "fatal:" but still end the process; the abort
  // after it would reveal a return. Clearing errno keeps a system error text out of the
  // PERROR_EXIT line.
  const struct {
    void (*fail)();
    int status;
    const char* printed;
  } cases[] = {
      {[] { ASSERT(false, "a>b", "f.c", 7, 3); }, 1, "Assertion (a>b) [3] failed in 'f.c' on line 7 in p\n"},
      {[] { ASSERT(false, "x", "f.c", 7); }, 1, "Assertion failed in 'f.c' on line 7 in p\n"},
      {[] { GEN_ASSERT(false, "n=%d", 2); }, 1, "p: assertion: n=2\n"},
      {[] { gen_fatal(5, "bad"); }, 5, "p: fatal: bad\n"},
      {[] { gen_fatal(0, "done"), std::abort(); }, 0, "p: done\n"},
      {[] { errno = 0, PERROR_EXIT(4, "bad"); }, 4, "p: fatal: bad\n"},
      {[] { gen_str64(nullptr, 0, 'x'); }, 1, "p: fatal: gen_str64(): Buffer to fill is NULL\n"},
  };
  for (const auto& test : cases) {
    expect_child_exit([&] { gen_setprogname("p"), test.fail(); }, test.status, test.printed);
  }
}

TEST(FatalExits, AnExitFromAnExitHandlerEndsAtOnceWithItsOwnStatus) {
  const auto exit_twice = [] {
    // Handlers run in reverse order of registration, so the one calling gen_exit(7) goes first. It
    // ends the process before this one can print, which leaves status 7 and no output.
    std::atexit([] { gen_message("not reached"); });
    std::atexit([] { gen_exit(7); });
    gen_exit(2);
  };
  expect_child_exit(exit_twice, 7, "");
}

TEST(FatalExits, ReturnWhenTheExitHookDoesAndNameTheCallersLine) {
  CapturedMessages messages;
  // Set after `messages`, so the hook copied here is the one in force while messages are captured.
  ScopedValue assert_hook(gen_assert_message_hook, gen_message_hook);
  ScopedValue exit_hook(gen_exit_hook, [](int status) { gen_printf("exit %d", status); });

  // Holds the number of the very next line, so the assertion must stay directly below.
  const std::string line = std::to_string(__LINE__ + 1);
  ASSERT(false, "a");
  EXPECT_EQ(messages.take(), "Assertion (a) failed in '" __FILE__ "' on line " + line + "\nexit 1");
  EXPECT_NE(__FILE__[0], '/') << "the builder's directories stay out of the image";
}

TEST(Printing, MakesTextsOfAnyLength) {
  // The 7 is right-aligned in 5000 columns, giving 4999 spaces, the digit and the bar.
  char* text = gen_strprintf("%5000d|", 7);
  EXPECT_EQ(text, std::string(4999, ' ') + "7|");
  std::free(text);

  text = gen_strprintf("before %lc", 0x3042);
  EXPECT_STREQ(text, "") << "the locale has no such character";
  std::free(text);

  // The longest result, "-9223372036854775808", has 20 characters and needs one more byte for the
  // terminator.
  std::array<char, 21> buffer{};
  EXPECT_STREQ(gen_str64(buffer.data(), 255, 'x'), "ff");
  EXPECT_STREQ(gen_str64(buffer.data(), 1ULL << 63, 'd'), "-9223372036854775808");
}

TEST_IN_CHILD(ProgramName, MayBeSetFromItself) {
  gen_setprogname("dir/tool");
  // The argument points into the name already stored, at "tool" in "dir/tool", so the old text
  // must stay readable until the new one has been copied.
  EXPECT_STREQ(gen_setprogname(gen_getprogname() + 4), "tool");
}

}  // namespace
