#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/libcxxutil/ut_system/ut_command.h"
#include "shared/libcxxutil/ut_system/ut_run_capture.h"
#include "shared/owners/handle.h"
#include "tests/shared/libcxxutil/ut_system/fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/library_string.h"

namespace {

// Runs the command to its end and returns its standard output.
std::string output_of(UTCommand& command) {
  EXPECT_TRUE(command.execute());
  EXPECT_TRUE(command.wait(kPatienceMs));
  return take_string(command.copyStdout(nullptr));
}

// A write serves the command while it waits, so the command may end within it; `wait` answers false for a command that
// has already ended.
bool ends_in_time(UTCommand& command) { return !command.isExecuting() || command.wait(kPatienceMs); }

std::string numbered_lines(const std::string& prefix, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += prefix + std::to_string(i) + '\n';
  return lines;
}

// Handles take the lowest free values, so those that were left open push new ones up.
int32_t highest_of_new_handles() {
  std::vector<Handle> events(32);
  for (Handle& event : events) event = Handle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  return narrow_handle(std::ranges::max_element(events, {}, &Handle::get)->get());
}

TEST(Command, ChildReceivesExactlyItsArguments) {
  const auto command = child_command({"arguments", "", "a\tb", R"(a\" -x)", R"(x y\\\)", "f&g", R"(e\\)", "\"\""});
  const std::string without_extension = beside_test_program("scripted_child");
  command->replaceArg(("-" + without_extension).c_str(), 0);
  command->setDashPrefix(true);
  EXPECT_EQ(output_of(*command), "[-" + child_path() + "][arguments][][a\tb]" + R"([a\" -x][x y\\\][f&g][e\\][""])");
}

TEST(Command, ArgumentOfABatchFileStartsNoOtherCommand) {
  const ScratchDirectory scratch;
  const std::string script = scratch.write("my script.bat", "@echo ran %2\r\n");
  const char* const argv[] = {script.c_str(), "a&echo>marker", "second", nullptr};
  UTCommand command(argv, -1);
  command.setWorkingDirectory(scratch.path().c_str());
  command.setCollectStdout(true);
  EXPECT_EQ(output_of(command), "ran second\n");
  EXPECT_FALSE(scratch.exists("marker"));
}

TEST(Command, BatchFileReceivesArgumentsWithSeparatorsWhole) {
  const ScratchDirectory scratch;
  const std::string script = scratch.write("show.bat", "@echo [%~1][%~2][%~3]\r\n");
  const char* const argv[] = {script.c_str(), "a,b", "c;d", "e=f", nullptr};
  UTCommand command(argv, -1);
  command.setCollectStdout(true);
  EXPECT_EQ(output_of(command), "[a,b][c;d][e=f]\n");
}

TEST(Command, CapturesMoreThanThePipesHoldOnBothStreams) {
  const auto command = child_command({"flood", "100000"});
  command->setCollectStderr(true);
  ASSERT_TRUE(command->execute());
  ASSERT_TRUE(command->wait(kNoTimeLimit));
  EXPECT_TRUE(take_string(command->copyStdout(nullptr)) == numbered_lines("out ", 100000));
  EXPECT_TRUE(take_string(command->copyStderr(nullptr)) == numbered_lines("err ", 100000));
  EXPECT_EQ(command->getExitStatus(), 7);
  EXPECT_FALSE(command->getStdoutPipe()->isOpen());
}

TEST(Command, MergesStandardErrorIntoStandardOutput) {
  const auto command = child_command({"say", "out ", "err", "0"});
  command->setCollectStderr(true);
  command->setMergeStderr(true);
  EXPECT_EQ(output_of(*command), "out err");
  EXPECT_EQ(command->getStderrPipe(), nullptr);
}

TEST(Command, AskingForAStreamThatIsNotCollectedIsFatal) {
  expect_child_exit([] { UTCommand().getStderr(nullptr); }, 1, std::nullopt);
}

TEST(Command, StreamsThatAreNotRedirectedAreNotInherited) { EXPECT_EQ(output_of(*child_command({"streams"})), "010"); }

TEST(Command, InputGetsACarriageReturnBeforeEachLineFeed) {
  const auto command = child_command({"hex"});
  EXPECT_FALSE(command->writeStdin("before the start"));
  command->setStdinPipe(true);
  ASSERT_TRUE(command->execute());
  EXPECT_TRUE(command->writeStdin("a\nb\r\n$"));
  ASSERT_TRUE(ends_in_time(*command));
  EXPECT_EQ(take_string(command->copyStdout(nullptr)), "610d0a620d0d0a");
  EXPECT_FALSE(command->writeStdin("after the end"));
}

TEST(Command, LongInputToAnEchoingChildDoesNotDeadlock) {
  const std::string text = numbered_lines("line ", 20000);
  const auto command = child_command({"echo"});
  command->setStdinPipe(true);
  ASSERT_TRUE(command->execute());
  EXPECT_TRUE(command->writeStdin((text + '$').c_str()));
  ASSERT_TRUE(ends_in_time(*command));
  EXPECT_EQ(command->getExitStatus(), 8);
  EXPECT_TRUE(take_string(command->copyStdout(nullptr)) == text);
}

TEST(Command, InputThatTheChildNeverReadsIsAFailure) {
  const auto command = child_command({"say", "", "", "0"});
  command->setStdinPipe(true);
  ASSERT_TRUE(command->execute());
  EXPECT_FALSE(command->writeStdin(std::string(200'000, 'x').c_str()));
}

TEST(Command, AdditionsLeadTheEnvironment) {
  const ScopedVariable library_path("LD_LIBRARY_PATH", "old");
  const auto command = child_command({"environment"});
  command->addEnvironment("ZZ", "1");
  command->addEnvironment("AA", "2");
  command->addExeDirToLibraryPath();
  const std::string directory = std::filesystem::path(child_path()).parent_path().string();
  const std::string additions = "ZZ=1\nAA=2\nLD_LIBRARY_PATH=old:" + directory + '\n';
  const std::string environment = output_of(*command);
  EXPECT_EQ(environment.substr(0, additions.size()), additions);
  EXPECT_NE(environment.find("\nLD_LIBRARY_PATH=old\n"), std::string::npos);
}

TEST(Command, CanBeReadWhileItRunsAndKilledAndRunAgain) {
  const auto command = child_command({"sleep"});
  EXPECT_EQ(command->getPid(false), -1);
  ASSERT_TRUE(command->execute());
  EXPECT_FALSE(command->execute());
  EXPECT_TRUE(gen_pidalive(command->getPid(true)));

  EXPECT_EQ(take_string(command->readStdoutLine(kPatienceMs)), "asleep");
  EXPECT_EQ(take_string(command->readStdoutLine(20)), "<null>");
  EXPECT_EQ(take_string(command->readStdoutRest(20)), "zz");
  EXPECT_FALSE(command->wait(0));

  EXPECT_TRUE(command->kill());
  ASSERT_TRUE(command->wait(kPatienceMs));
  EXPECT_EQ(command->getExitCode(), 0);
  EXPECT_EQ(command->getPid(true), -1);
  EXPECT_FALSE(command->kill());

  command->clearOutput();
  command->setCommandLine(child_line("say again '' 3").c_str());
  EXPECT_EQ(output_of(*command), "again");
  EXPECT_EQ(command->getExitStatus(), 3);
}

TEST(Command, LeavesNoHandleOpenAfterAFailedStartOrAWholeRun) {
  const auto run = [](const std::string& line, bool starts) {
    UTCommand command(line.c_str());
    command.setStdinPipe(true);
    command.setCollectStdout(true);
    command.setCollectStderr(true);
    EXPECT_EQ(command.execute(), starts);
    EXPECT_EQ(command.wait(kPatienceMs), starts);
    EXPECT_EQ(command.getPid(true), starts ? -1 : 0);
  };
  run(child_line(""), true);  // The system keeps some handles from its first start.
  const int32_t before = highest_of_new_handles();
  run("no_such_program", false);
  run(child_line(""), true);
  EXPECT_EQ(highest_of_new_handles(), before);
}

TEST(Command, DestructionKillsTheChildOnlyIfSoSet) {
  for (const bool kill : {true, false}) {
    auto command = child_command({"sleep"});
    command->setKillOnDestroy(kill);
    ASSERT_TRUE(command->execute());
    const Handle process(widen_handle(command->getPid(false)));
    command.reset();
    EXPECT_EQ(WaitForSingleObject(process.get(), kill ? kPatienceMs : 200), kill ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    TerminateProcess(process.get(), 0);
  }
}

TEST(Command, DestructionWithAReadPendingLeavesItsMemoryAlone) {
  alignas(UTCommand) char storage[sizeof(UTCommand)];
  auto* command = new (storage) UTCommand(child_line("sleep").c_str());
  command->setCollectStderr(true);
  command->setKillOnDestroy(false);
  ASSERT_TRUE(command->execute());
  ASSERT_FALSE(command->wait(0));
  const Handle process(widen_handle(command->getPid(false)));

  // A second handle keeps the pipe, and any read on it, alive until the child is gone.
  HANDLE duplicate = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), command->getStderrPipe()->getHandle(), GetCurrentProcess(),
                              &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS));
  const Handle pipe(duplicate);
  command->~UTCommand();
  std::memset(storage, 'P', sizeof storage);
  TerminateProcess(process.get(), 0);
  WaitForSingleObject(process.get(), kPatienceMs);
  SleepEx(100, TRUE);
  EXPECT_EQ(std::string(storage, sizeof storage), std::string(sizeof storage, 'P'));
}

TEST(RunCapture, ReturnsBothStreamsAndTheStatus) {
  char* out = nullptr;
  char* err = nullptr;
  int out_length = 0;
  int32_t status = -1;
  EXPECT_FALSE(ut_run_capture("no_such_program", &out, &err, &out_length, nullptr, &status));
  EXPECT_EQ(status, -1);
  ASSERT_TRUE(ut_run_capture(child_line("say out error 5").c_str(), &out, &err, &out_length, nullptr, &status));
  EXPECT_EQ(take_string(out), "out");
  EXPECT_EQ(take_string(err), "error");
  EXPECT_EQ(out_length, 3);
  EXPECT_EQ(status, 5);
}

TEST(RunCapture, AsOneStringPutsStandardErrorFirst) {
  UTString text;
  bool got_err = false;
  EXPECT_TRUE(ut_run_capture_string(&text, child_line("say out err 0").c_str(), true, true, &got_err, nullptr));
  EXPECT_EQ(text.view(), "errout");
  EXPECT_TRUE(got_err);
  EXPECT_TRUE(ut_run_capture_string(&text, child_line("say out '' 0").c_str(), false, true, &got_err, nullptr));
  EXPECT_TRUE(text.isNull());
  EXPECT_FALSE(got_err);
}

}  // namespace
