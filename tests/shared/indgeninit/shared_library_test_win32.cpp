/*
 * Opens probe_library.dll and checks what it receives on opening, how a failed load or lookup is
 * reported, and how the process ends when the library exits from its own exit handlers. `resolve`
 * is the way into the library: it looks up a symbol and gives it a function type.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/gen_switch/gen_switch.h"
#include "shared/indgeninit/shared_library.h"
#include "shared/indgensys/environment.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

// `Function` is a plain function type such as `void()`. The cast is unchecked, so it must match
// the `extern "C"` definition in the library.
template <typename Function>
Function* resolve(void* module, const char* symbol) {
  return reinterpret_cast<Function*>(orx_resolve_shared_library_func(module, symbol));
}

TEST_IN_CHILD(SharedLibrary, ReceivesTheSwitchSettingsWhenOpened) {
  GSwitch_AddPassDown("SampleGSwitch", true);
  gen_setenv("ORX_GSW_SampleGSwitch", nullptr);
  FakeHostLog log;

  void* module = orx_open_shared_library("probe_library.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(log.scopes(), (std::vector<std::string>{"orx_open_shared_library: probe_library.dll",
                                                    "orx_open_shared_library: GSwitch_RegisterSharedLibrary",
                                                    "orx_open_shared_library: ORXLog_RegisterSharedLibrary"}));
  EXPECT_STREQ(resolve<const char*(const char*)>(module, "source_of_switch")("SampleGSwitch"), "Command Line Arg");

  CapturedMessages messages;
  EXPECT_EQ(resolve<void()>(module, "absent"), nullptr);
  EXPECT_EQ(messages.take(), "error: Could not resolve \"absent\"\n");
  EXPECT_TRUE(orx_close_shared_library(module));
}

TEST(SharedLibrary, AFailureKeepsItsErrorUntilItIsRead) {
  EXPECT_EQ(orx_open_shared_library("no_such_library.dll"), nullptr);
  const std::string failure = orx_shared_library_error();
  // Reading the error also clears it, so the second and third reads give the same text.
  const std::string cleared = orx_shared_library_error();
  EXPECT_NE(failure, cleared);
  EXPECT_EQ(orx_shared_library_error(), cleared);
}

TEST(SharedLibrary, AnExitFromOneOfItsExitHandlersEndsTheProcessAtOnce) {
  // Handlers run last registered first: `gen_exit(2)` reaches the one that calls `gen_exit(7)`,
  // which ends the process with 7 before the message handler runs.
  expect_child_exit([] { resolve<void()>(orx_open_shared_library("probe_library.dll"), "exit_twice")(); }, 7, "");
}

}  // namespace
