/*
 * Checks how start-up settles the program's path and name and logs its arguments, and that
 * shutdown does its work once. Start-up and shutdown change state of the whole process, so each
 * test runs in a child. The logged texts are read back from a fake host log.
 */
#include "shared/indgeninit/indgeninit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/genout/genout.h"
#include "shared/viewpath/viewpath.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

using Texts = std::vector<std::string>;

TEST_IN_CHILD(StartUp, TakesAnAbsoluteProgramPathAndElseTheExecutables) {
  // The extension is dropped for .EXE in any case but kept for .dll. A relative or null path is
  // replaced by that of the running executable, so the last two rows depend on the test binary's
  // name.
  const struct {
    const char *path, *name;
  } cases[] = {{"C:\\bin\\Tool.EXE", "Tool"},
               {"/lib/service.dll", "service.dll"},
               {"tool.exe", "indgeninit_test"},
               {nullptr, "indgeninit_test"}};
  for (const auto& test : cases) {
    gen_init_progpath(test.path, 0, kViewpathFast);
    EXPECT_STREQ(gen_getprogname(), test.name);
  }

  gen_init_progpath("C:\\bin\\Tool.EXE", 0, kViewpathFast);
  // The argument is the stored path itself, which must survive being replaced by its own text.
  gen_init_progpath(gen_getprogpath(), 0, kViewpathFast);
  EXPECT_STREQ(gen_getprogpath(), "C:\\bin\\Tool.EXE");
}

TEST_IN_CHILD(StartUp, LogsTheArgumentsThatAreNoSwitches) {
  char program[] = "prog", with_blank[] = "a b", setting[] = "-ORXXSampleGSwitch", plain[] = "c";
  char* argv[] = {program, with_blank, setting, plain};
  int argc = 4;
  // The log must exist before gen_init, which writes the arguments. The one with a blank is quoted
  // to keep its bounds visible.
  FakeHostLog log;
  gen_init(&argc, argv, 0, kViewpathFast);
  EXPECT_EQ(log.texts("PROGRAM_ARGS"), Texts{"prog \"a b\" c"});
}

TEST_IN_CHILD(ShutDown, RunsOnce) {
  gen_init_progpath(nullptr, 0, kViewpathFast);
  // Created after start-up, so that the log holds shutdown texts only: six from the first call and
  // two from the second.
  FakeHostLog log;
  gen_destruct();
  gen_destruct();
  EXPECT_EQ(log.texts("indgeninit"),
            (Texts{"gen_destruct: entered", "gen_destruct: calling gen_destruct_orx",
                   "gen_destruct: returned from gen_destruct_orx", "gen_destruct: calling WSACleanup",
                   "gen_destruct: returned from WSACleanup", "gen_destruct: returning", "gen_destruct: entered",
                   "gen_destruct: returning early"}));
}

}  // namespace
