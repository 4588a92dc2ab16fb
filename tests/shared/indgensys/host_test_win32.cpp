/*
 * Checks the Windows host queries against what can be known from outside them: the process's
 * environment, a scratch directory and a path on a volume taken to be absent.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "shared/indgensys/environment.h"
#include "shared/indgensys/host.h"
#include "shared/indgensys/user.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

TEST(WindowsHost, AnswersWithoutStartUp) {
  const ScratchDirectory scratch;
  EXPECT_STRNE(gen_gethostname(), "");
  EXPECT_STRNE(gen_getfqdn(false), "");
  EXPECT_EQ(take_string(gen_getusername()), gen_getenv("USERNAME", ""));
  EXPECT_GT(gen_getphysmem(), 0U);
  EXPECT_GT(gen_getdiskfree(scratch.path().c_str()), 0U);
  EXPECT_EQ(gen_getdiskfree("Q:\\no\\such\\volume"), 0U);
  EXPECT_FALSE(gen_isonmvfs(scratch.write("f", "").c_str()));
}

TEST_IN_CHILD(WindowsHost, TheShellKnowsTheApplicationDataFolderWhenTheVariableIsWrong) {
  // Read first, because the next line overwrites the variable; the child process keeps the bad
  // value away from other tests.
  const std::string expected = gen_getenv("APPDATA", "");
  gen_setenv("APPDATA", "Q:\\no\\such\\directory");
  EXPECT_EQ(text_or_null(gen_getappdatadir()), expected);
}

}  // namespace
