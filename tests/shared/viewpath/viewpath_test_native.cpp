// A failure that only Linux lets a test arrange.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "shared/viewpath/viewpath.h"
#include "tests/shared/viewpath/two_nodes.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"

namespace {

// Appending through NVPATH to a file that exists only in the second node makes V_fopen copy it up
// first, and a link to /proc/self/mem opens but fails its first read with EIO, which must reach
// the caller.
TEST_IN_CHILD(ViewpathFailure, ACopyUpThatBreaksOffLeavesNothingInTheFirstNode) {
  const TwoNodes tree;
  std::filesystem::create_symlink("/proc/self/mem", tree.path("B/unreadable"));
  CapturedMessages messages;
  gen_setenv("ORX_VP_DEBUG", "1");
  TwoNodes::activate("NVPATH", ".;../B");

  EXPECT_EQ(V_fopen("unreadable", "a"), nullptr);
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(tree.exists("W/unreadable"));
  EXPECT_TRUE(
      messages.take().ends_with(std::string("Unable to copy file to unreadable: ") + std::strerror(EIO) + "\n"));
}

}  // namespace
