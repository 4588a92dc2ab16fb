#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/gen_switch/gen_switch.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/run_program.h"
#include "shared/indgensys/scheduling.h"
#include "shared/owners/handle.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/library_string.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr const char* kEchoed = R"(<a b><a"b><a\"b><C:\dir\><><\\x\\><last>)";

std::string with_awkward_arguments(std::vector<std::string> words) {
  words.insert(words.end(), {"a b", R"(a"b)", R"(a\"b)", R"(C:\dir\)", "", R"(\\x\\)", "last"});
  std::string line;
  for (const std::string& word : words) line += take_string(gen_quotearg(word.c_str())) + ' ';
  return line;
}

TEST(RunProgram, QuotedArgumentsArriveUnchangedAndTheStatusComesBack) {
  const ScratchDirectory scratch;
  for (const char* mode : {"", "q"}) {
    const std::string output = std::string("echoed") + mode;
    const std::string line = with_awkward_arguments({beside_test_program("echo_arguments.exe"), scratch.path(output)});
    EXPECT_EQ(gen_system(line.c_str(), mode), 7);
    EXPECT_EQ(scratch.read(output), kEchoed);
  }
}

TEST(RunProgram, TheReplacingProgramGetsItsArgumentsUnchanged) {
  const ScratchDirectory scratch;
  const std::string echo = beside_test_program("echo_arguments.exe");
  gen_system_simple(with_awkward_arguments({echo, "--exec", echo, scratch.path("echoed")}).c_str());
  // The replacement is a new process, which nobody waits for.
  for (int tries = 0; tries < 600 && scratch.read("echoed") != kEchoed; ++tries) gen_msleep(50);
  EXPECT_EQ(scratch.read("echoed"), kEchoed);
}

TEST(RunProgram, AMissingProgramIsAFailure) {
  const std::array<const char*, 2> argv{"no_such_program"};
  EXPECT_EQ(gen_system_simple(argv[0]), -1);
  EXPECT_EQ(gen_execvp(argv[0], argv.data()), -1);
}

TEST_IN_CHILD(Scheduling, APositiveProcessorCountInTheEnvironmentCountsWhileTheSwitchIsOn) {
  const auto count_with = [](const char* value) {
    gen_setenv("ORX_NUM_HOST_PROCESSORS", value);
    return gen_getnumprocessors();
  };
  const int system = count_with(nullptr);
  EXPECT_GT(system, 0);
  EXPECT_EQ(count_with("0x1000"), 4096);
  for (const char* value : {"0", "-2", "many"}) EXPECT_EQ(count_with(value), system) << value;

  const CapturedMessages already_read_warning;
  GSwitch_Set(GSwitch_Find("HostProcessorsEnvVariable"), false);
  EXPECT_EQ(count_with("0x1000"), system);
}

TEST_IN_CHILD(Scheduling, TheProcessGoesToTheBackgroundAndIntoANamedJob) {
  EXPECT_TRUE(gen_setbackground(1));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD{IDLE_PRIORITY_CLASS});
  gen_setbackground(0);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD{NORMAL_PRIORITY_CLASS});

  gen_setcputimelimit(3600);
  const std::string name = "ORX_SET_CPU_TIME_LIMIT_" + std::to_string(GetCurrentProcessId());
  const Handle job(OpenJobObjectA(JOB_OBJECT_QUERY, FALSE, name.c_str()));
  ASSERT_TRUE(job);
  BOOL inside = FALSE;
  EXPECT_TRUE(IsProcessInJob(GetCurrentProcess(), job.get(), &inside) && inside);
}

}  // namespace
