#include "shared/gen_switch/gen_switch.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/gen_switch/module.h"
#include "shared/indgen/path.h"
#include "shared/indgensys/environment.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"

GSWITCH_DEFINE(StartsOn, true);
GSWITCH_DEFINE(StartsOff, false);

namespace {

using Texts = std::vector<std::string>;

// Initialises the switches and returns the arguments that are left.
Texts initialise(Texts arguments = {"program"}) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  int argc = static_cast<int>(argv.size());
  GSwitch_Init(&argc, argv.data());
  if (argc < std::ssize(argv)) {
    EXPECT_EQ(argv[argc], nullptr);
  }
  return {argv.begin(), argv.begin() + argc};
}

std::string state(GSwitch& gsw) {
  // The query comes first: before initialisation it is what registers the switch.
  const std::string value = GSwitch_IsOn(&gsw) ? "on, " : "off, ";
  return value + GSwitch_SourceName(&gsw);
}

Texts passed_down() {
  Texts arguments;
  for (const auto* entry = GSwitch_PassDownList(); entry; entry = entry->next) arguments.push_back(entry->argument);
  return arguments;
}

TEST_IN_CHILD(Switches, AllCompiledInRecordsAreFoundEvenUnreadOnes) {
  initialise();
  EXPECT_EQ(state(*GSwitch_Find("samplegswitch")), "off, Compiled In");

  int count = 0;
  GSwitch** records = nullptr;
  GSwitch_List(&count, &records);
  const GenBlock<GSwitch*> owner(records);
  Texts names;
  for (int i = 0; i < count; ++i) names.push_back(records[i]->name);
  std::ranges::sort(names);
  EXPECT_EQ(names,
            (Texts{"HostProcessorsEnvVariable", "OspraLogArgsOnStartup", "SampleGSwitch", "StartsOff", "StartsOn"}));
}

TEST(Switches, TheEnvironmentCountsOnlyWithExactlyZeroOrOne) {
  const struct {
    GSwitch& gsw;
    const char *text, *expected;
  } cases[] = {{StartsOn, "0", "off, Environment Variable"}, {StartsOff, "1", "on, Environment Variable"},
               {StartsOn, "1", "on, Compiled In"},           {StartsOn, "false", "on, Compiled In"},
               {StartsOn, "00", "on, Compiled In"},          {StartsOff, "true", "off, Compiled In"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    run_in_child([&] {
      gen_setenv((std::string("ORX_GSW_") + test.gsw.name).c_str(), test.text);
      EXPECT_EQ(state(test.gsw), test.expected);
    });
  }
}

TEST_IN_CHILD(Switches, TheFileBeatsTheEnvironmentAndBadLinesAreSkipped) {
  const GenString path(gen_replaceext(GSwitch_ModuleFileName(), ".gsw"));
  ScopeExit remove([&] { std::remove(path.get()); });
  std::ofstream(path.get()) << "# comment\n\nStartsOn 1\n  startson\t0 \nStartsOff 1\n"
                               "StartsOn\nStartsOn yes\nStartsOn -1\nStartsOn 1 x\nStartsOn +1\nNobody 1";
  gen_setenv("ORX_GSW_StartsOff", "0");
  CapturedMessages messages;

  initialise();
  EXPECT_EQ(state(StartsOn), "off, GSW File");
  EXPECT_EQ(state(StartsOff), "on, GSW File");
  EXPECT_EQ(messages.take(),
            "warning: Invalid switch format on line 6: StartsOn\n"
            "warning: Invalid switch value format on line 7 for switch StartsOn\n"
            "warning: Invalid switch value -1 on line 8 for switch StartsOn\n"
            "warning: Trailing garbage after switch on line 9 for switch StartsOn\n"
            "warning: Trailing garbage after switch on line 10 for switch StartsOn\n"
            "warning: Unknown switch specified in .gsw file: Nobody\n");
}

TEST_IN_CHILD(Switches, ArgumentsAreAppliedRemovedAndPassedDown) {
  CapturedMessages messages;
  EXPECT_EQ(
      initialise({"program", "-ORXZstartson", "a", "-ORXX", "-ORXXloud", "-ORXArgXquiet", "--", "-ORXXStartsOff"}),
      (Texts{"program", "a", "--", "-ORXXStartsOff"}));
  EXPECT_EQ(initialise({"program", "-ORXXStartsOff"}).size(), 2U) << "only the first initialisation counts";

  EXPECT_EQ(state(StartsOn), "off, Command Line");
  EXPECT_EQ(state(StartsOff), "off, Compiled In");
  EXPECT_STREQ(gen_getenv("ORX_GSW_quiet", ""), "1");
  EXPECT_EQ(messages.take(),
            "warning: No ORX XSwitch name specified, ignoring argument.\n"
            "warning: No ORX switch found for loud, ignoring\n");

  char child[] = "child", option[] = "-x";
  char* given[] = {child, option};
  char** argv = given;
  int argc = 2;
  ASSERT_EQ(GSwitch_BuildPassDownArgv(&argc, &argv, false), 3);
  EXPECT_EQ(Texts(argv, argv + argc), (Texts{"child", "-ORXArgZstartson", "-ORXArgXloud", "-ORXArgXquiet", "-x"}));
  EXPECT_EQ(argv[argc], nullptr);
  std::for_each_n(argv + 1, 3, gen_free_hook);
  gen_free_hook(argv);
}

TEST(Switches, TheHostsArgumentsMayBeMissingOrHoldNulls) {
  static char on[] = "-ORXXStartsOff";
  static char* with_nulls[] = {nullptr, nullptr, on, nullptr};
  const struct {
    const char* program;
    int argc;
    char** argv;
    const char* starts_off;
  } cases[] = {
      {nullptr, 0, nullptr, "off, Compiled In"},
      {"host", 5, nullptr, "off, Compiled In"},
      {"host", -3, with_nulls, "off, Compiled In"},
      {nullptr, 4, with_nulls, "on, Command Line"},
  };
  for (const auto& c : cases) {
    run_in_child([&] {
      GSwitch_SORegistrationCallback(c.program, c.argc, c.argv);
      EXPECT_EQ(state(StartsOff), c.starts_off);
    });
  }
}

TEST_IN_CHILD(Switches, RunTimeChangesWarnAboutEarlierReads) {
  CapturedMessages messages;
  EXPECT_FALSE(GSwitch_SetByName("StartsOff", true, false));
  EXPECT_EQ(messages.take(), "error: Attempted to modify switch by name before initialization is done.\n");
  GSwitch_IsOn(&StartsOn);
  initialise();

  GSwitch_Set(&StartsOn, false);
  EXPECT_TRUE(GSwitch_SetByName("StartsOff", true, false));
  EXPECT_FALSE(GSwitch_SetByName("other", true, false));
  EXPECT_TRUE(GSwitch_SetByName("other", false, true));
  EXPECT_EQ(messages.take(),
            "warning: Attempting to modify switch StartsOn that was used before being initialized.\n"
            "warning: Changing switch StartsOn which has been used in the past.\n"
            "warning: Unknown switch name other, ignoring.\n");
  EXPECT_EQ(state(StartsOn), "off, Runtime");
  EXPECT_EQ(state(StartsOff), "on, Runtime");
  EXPECT_EQ(passed_down(), (Texts{"-ORXArgXStartsOff", "-ORXArgZother"}));

  GSwitch late{.name = "Late"};
  EXPECT_TRUE(GSwitch_IsOn(&late));
  EXPECT_EQ(messages.take(),
            "error: Unregistered switch Late is being used after switch initialization is complete.\n");
}

TEST(Switches, ANameHasOneDefinitionMadeBeforeInitialisation) {
  static GSwitch first{.name = "S", .value = true, .file = "a/b.cpp", .line = 1};
  const auto then_register = [](GSwitch second) {
    return [second]() mutable {
      GSwitch_Register(&first);
      EXPECT_TRUE(GSwitch_IsOn(&second));
    };
  };
  expect_child_exit(then_register({.name = "s", .file = "A\\B.cpp", .line = 1}), 0, "");
  expect_child_exit(then_register({.name = "S", .file = "c.cpp", .line = 1}), 1,
                    "fatal: Error: GSwitch S is defined in multiple files (c.cpp, a/b.cpp)\n");
  expect_child_exit(then_register({.name = "S", .file = "a/b.cpp", .line = 2}), 1,
                    "fatal: Error: GSwitch S is defined on multiple lines of the same file: a/b.cpp#(2,1)\n");
  expect_child_exit([] { initialise(), GSwitch_Register(&first); }, 1,
                    "fatal: Switch S being registered after initialization is complete.\n");
}

}  // namespace
