// Failures and links that only Linux lets a test arrange.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

#include "shared/indgensys/file_identity.h"
#include "shared/indgensys/file_operations.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

TEST(FileFailure, ALinkInATreeIsRemovedButNotEntered) {
  const WorkingDirectory here;
  here.write("outside/precious", "");
  std::filesystem::create_directory_symlink(here.path("outside"), here.makeDirectory("tree") + "/link");
  EXPECT_EQ(gen_rmtree("tree"), 0);
  EXPECT_TRUE(here.exists("outside/precious"));
}

TEST(FileFailure, AMoveOntoItselfByAnotherRouteKeepsTheFile) {
  const WorkingDirectory here;
  here.write("d/f", "precious");
  std::filesystem::create_directory_symlink("d", "link");
  EXPECT_EQ(gen_movefile("d/f", "link/f"), -1);
  EXPECT_EQ(here.read("d/f"), "precious");
}

TEST(FileFailure, AReadErrorIsNotTheEndOfTheSource) {
  const WorkingDirectory here;
  EXPECT_EQ(gen_copyfile("/proc/self/mem", "copy"), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(here.exists("copy"));
  EXPECT_EQ(gen_comparefiles("/proc/self/mem", "/proc/self/mem"), -1);
}

TEST_IN_CHILD(FileFailure, AFullDiskLeavesNoPartialCopy) {
  const WorkingDirectory here;
  here.write("from", awkward_bytes());
  const rlimit limit = {10000, 10000};
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_EQ(gen_copyfile("from", "copy"), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(here.exists("copy"));
}

}  // namespace
