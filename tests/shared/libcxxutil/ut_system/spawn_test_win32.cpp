#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_system/ut_child_wait.h"
#include "shared/libcxxutil/ut_system/ut_command_line.h"
#include "shared/libcxxutil/ut_system/ut_pipe_end.h"
#include "shared/libcxxutil/ut_system/ut_spawn.h"
#include "shared/libcxxutil/ut_system/ut_spawn_redirected.h"
#include "shared/owners/handle.h"
#include "tests/shared/libcxxutil/ut_system/fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

// A scripted child that does not outlive the test.
struct Child {
  Child() = default;
  explicit Child(const std::string& arguments) {
    EXPECT_TRUE(ut_spawn_command_line(child_line(arguments).c_str(), &handle, kNoHandle, kNoHandle, kNoHandle,
                                      kDetachedProcess));
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    ut_terminate_process(handle);
    CloseHandle(widen_handle(handle));
  }

  // The exit code, or -1.
  int32_t awaitEnd() const {
    int32_t code = -1;
    EXPECT_EQ(ut_wait_for_processes(&code, true, kPatienceMs, &handle, 1), handle);
    return code;
  }

  int32_t handle = 0;
};

std::string read_to_end(UTPipeEnd& pipe) {
  std::string text;
  std::array<char, 4096> buffer{};
  for (int count = 0; pipe.read(&count, buffer.data(), buffer.size());) text.append(buffer.data(), count);
  return text;
}

TEST(PipeEnd, ReadsOneByteLessThanTheBufferAndNoticesTheOtherSideClosing) {
  void* write_end = nullptr;
  void* read_end = nullptr;
  ASSERT_TRUE(ut_create_pipe_pair(&write_end, &read_end));
  auto writer = std::make_unique<UTPipeEnd>(write_end, false);
  UTPipeEnd reader(read_end, false);
  { const UTPipeEnd borrowed(reader.getFd(), true); }
  EXPECT_FALSE(reader.hasInput());

  int count = 0;
  char buffer[] = "....";
  ASSERT_TRUE(writer->write(&count, "abcde", 5));
  EXPECT_TRUE(reader.hasInput());
  ASSERT_TRUE(reader.read(&count, buffer, 4));
  EXPECT_STREQ(buffer, "abc");

  writer.reset();
  EXPECT_EQ(read_to_end(reader), "de");
  EXPECT_FALSE(reader.isOpen());
  EXPECT_TRUE(reader.hasInput());
}

TEST(SpawnRedirected, PlainTransfersCarryMoreThanThePipeHolds) {
  Child child;
  UTPipeEnd* in = nullptr;
  UTPipeEnd* out = nullptr;
  auto* err = reinterpret_cast<UTPipeEnd*>(&child);
  ASSERT_TRUE(
      ut_spawn_redirected_line(child_line("hex").c_str(), &child.handle, &in, &out, &err, false, true, nullptr, false));
  const std::unique_ptr<UTPipeEnd> input(in);
  const std::unique_ptr<UTPipeEnd> output(out);
  EXPECT_EQ(err, nullptr);

  const std::string text = std::string(3000, '3') + '$';
  int count = 0;
  EXPECT_TRUE(input->write(&count, text.data(), text.size()));
  EXPECT_EQ(read_to_end(*output), std::string(6000, '3'));
}

TEST(Spawn, FindsABareProgramOnTheSearchPath) {
  Child child;
  ASSERT_TRUE(ut_spawn_program("scripted_child", &child.handle, kNoHandle, kNoHandle, kNoHandle, kDetachedProcess));
  EXPECT_EQ(child.awaitEnd(), 0);
}

TEST(SpawnToLogfile, AppendsAndTakesTheDirectoryAsItIs) {
  const ScratchDirectory scratch;
  const std::string log = scratch.write("log", "old ");
  const std::string directory = scratch.makeDirectory("a;b c");
  Child child;
  UTPipeEnd* end = nullptr;
  ASSERT_TRUE(ut_spawn_to_logfile(child_line("directory").c_str(), &child.handle, &end, true, true, log.c_str(), false,
                                  true, directory.c_str()));
  const std::unique_ptr<UTPipeEnd> lifeline(end);
  EXPECT_EQ(read_to_end(*lifeline), "");
  EXPECT_EQ(scratch.read("log"), "old " + directory);
  EXPECT_EQ(ut_get_hide_console(), 0);

  EXPECT_FALSE(ut_spawn_to_logfile(child_line("").c_str(), &child.handle, nullptr, true, true,
                                   scratch.path("missing/log").c_str(), false, false, nullptr));
}

TEST(RunToFile, LeavesOnlyTheNewOutputButSparesTheFileWhenNothingStarts) {
  const ScratchDirectory scratch;
  const std::string file = scratch.write("out", "much longer than before");
  EXPECT_EQ(ut_run_to_file("no_such_program", file.c_str()), -1);
  EXPECT_EQ(scratch.read("out"), "much longer than before");
  EXPECT_EQ(ut_run_to_file(child_line("say 'a b' '' 4").c_str(), file.c_str()), 4);
  EXPECT_EQ(scratch.read("out"), "a b");
}

TEST(CommandFile, RunsThroughTheLineThatComesWithIt) {
  const ScratchDirectory scratch;
  char* line = nullptr;
  const GenString name(ut_write_command_file("@echo 100%%s\n@exit 6\n", &line));
  const GenString run_it(line);
  ASSERT_TRUE(name);
  EXPECT_EQ(ut_run_to_file(line, scratch.path("out").c_str()), 6);
  EXPECT_EQ(scratch.read("out"), "100%s\r\n");
  std::remove(name.get());
}

TEST(WaitForProcesses, TellsWhichOneEnded) {
  const Child sleeper("sleep");
  const Child quitter("say '' '' 3");
  const int32_t both[] = {sleeper.handle, quitter.handle};
  int32_t code = -1;
  EXPECT_EQ(ut_wait_for_processes(&code, false, kPatienceMs, both, 2), quitter.handle);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(ut_wait_for_processes(&code, true, 0, both, 2), 0);
  EXPECT_EQ(ut_wait_for_processes(&code, true, 0, &kNoHandle, 1), -1);
}

TEST(WaitForChild, WarnsAndKillsOnlyWhenAskedAndCallsBackFirst) {
  // A fixed handle value lets the warnings be compared in full.
  constexpr int32_t kUnused = 4000;
  expect_child_exit(
      [] {
        EXPECT_FALSE(ut_wait_for_child_result(kUnused, "quiet", WAIT_TIMEOUT, 0, false, false, nullptr));
        EXPECT_FALSE(ut_wait_for_child_result(kUnused, nullptr, WAIT_TIMEOUT, 5, true, false, nullptr));
        gen_setprogname("ide");
        EXPECT_TRUE(ut_wait_for_child_result(kUnused, "%s", WAIT_TIMEOUT, 0, true, true, nullptr));
      },
      0,
      "QUIRN: (null) (handle=4000) took more than 5 msecs to shut down\n"
      "ide: %s (handle=4000) took more than 0 msecs to shut down, terminating process\n");

  const Child child("sleep");
  static bool called_while_running = false;
  const auto callback = [](int32_t process, const char* name) {
    EXPECT_STREQ(name, "plugin");
    called_while_running = WaitForSingleObject(widen_handle(process), 100) == WAIT_TIMEOUT;
  };
  EXPECT_FALSE(ut_wait_for_child(child.handle, "plugin", 0, false, false, callback));
  EXPECT_FALSE(called_while_running);
  EXPECT_TRUE(ut_wait_for_child(child.handle, "plugin", 0, false, true, callback));
  EXPECT_TRUE(called_while_running);
  EXPECT_EQ(child.awaitEnd(), 0);
}

TEST(WaitForChild, NoHandleDoesNotMeanThisProcess) {
  // A process that killed itself would exit with 0.
  expect_child_exit(
      [] {
        const FakeHostLog log;
        UTChildRecord none{kNoHandle, "plugin"};
        ut_wait_for_children(1, &none, 0, true, true);
        const bool handled = none.done && ut_wait_for_child(kNoHandle, nullptr, 0, true, true, nullptr) &&
                             !ut_terminate_process(kNoHandle) &&
                             log.texts("ut_waitpid").back() == " (handle=-1) wait returned -1";
        std::exit(handled ? 42 : 1);
      },
      42, "");
}

TEST(WaitForChildren, MarksThoseThatEndedAndLogsEachStep) {
  const Child sleeper("sleep");
  const Child quitter("");
  quitter.awaitEnd();
  const FakeHostLog log;
  UTChildRecord children[] = {{sleeper.handle, "sleeper"}, {quitter.handle, "quitter"}};
  ut_wait_for_children(2, children, 10, false, false);
  EXPECT_FALSE(children[0].done);
  EXPECT_TRUE(children[1].done);

  const auto wait = [](const Child& child) {
    return "ut_wait_for_children: WaitForSingleObject(" + std::to_string(child.handle) + ",10)";
  };
  EXPECT_EQ(log.texts("ut_waitpid"),
            (Words{"ut_wait_for_children: num_children=2,timeout=10,warn_if_no_exit=false,kill_if_no_exit=false",
                   wait(sleeper), wait(sleeper) + " returns 258", wait(quitter), wait(quitter) + " returns 0",
                   "quitter (handle=" + std::to_string(quitter.handle) + ") exited"}));
}

}  // namespace
