// The last resorts, which are reached only on a machine whose shell has no answer.
#include <gtest/gtest.h>

#include "shared/indgensys/environment.h"
#include "shared/indgensys/program.h"
#include "shared/indgensys/user.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

// APPDATA names a directory that does not exist and USERPROFILE is gone, so a lookup has to go on
// to its next resort.
void forget_user_directories() {
  gen_setenv("APPDATA", "/no/such/directory");
  gen_setenv("USERPROFILE", nullptr);
}

// The directory is entered first and removed afterwards, which Linux permits. The process is then
// left in a directory without a path.
void lose_current_directory(const ScratchDirectory& scratch) {
  WorkingDirectory::enter(scratch.makeDirectory("gone"));
  std::filesystem::remove(scratch.path("gone"));
}

TEST_IN_CHILD(LastResort, ApplicationDataIsCreatedBesideTheProgram) {
  const WorkingDirectory here;
  const CapturedMessages messages;
  forget_user_directories();
  // This failure must not be remembered: the same call succeeds below once the program directory
  // is known.
  EXPECT_EQ(gen_getappdatadir(), nullptr);

  gen_setprogdir(here.makeDirectory("install/bin").c_str());
  EXPECT_EQ(slashed(text_or_null(gen_getappdatadir())), here.path("install/Users/tester"));
  EXPECT_TRUE(here.exists("install/Users/tester"));
}

TEST_IN_CHILD(LastResort, TheUserProfileStandsInForALostCurrentDirectory) {
  const WorkingDirectory here;
  forget_user_directories();
  gen_setenv("USERPROFILE", here.makeDirectory("profile").c_str());
  lose_current_directory(here);
  // The profile directory is created and named before the current one is lost, because `here` is
  // still needed for its path.
  EXPECT_EQ(gen_getcwd(), here.path("profile"));
}

TEST(LastResort, NoDirectoryAtAllIsFatal) {
  const WorkingDirectory here;
  // Closes off the profile, the program directory and the current directory in turn. It runs in a
  // child because the fatal error ends the process with code 1.
  const auto ask = [&] {
    forget_user_directories();
    gen_setprogdir("/no/such/directory");
    lose_current_directory(here);
    gen_getcwd();
  };
  expect_child_exit(ask, 1, "fatal: Could not get current working directory.\n");
}

}  // namespace
