// Switches in a module whose file name the system will not tell.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/gen_switch/gen_switch.h"
#include "shared/gen_switch/module.h"
#include "shared/gen_switch/switch_file.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/windows_double/start_up.h"

namespace {

using Texts = std::vector<std::string>;

TEST(UnknownModule, TakesNoSettingsFromTheCurrentDirectory) {
  for (const char* name : {static_cast<const char*>(nullptr), kUnknownModuleFileName}) {
    // Each name runs in its own child process, so the pretended module name and the current
    // directory set for one cannot affect the other.
    run_in_child([name] {
      const WorkingDirectory directory;
      // Both files lie in the current directory, so the empty result below shows that neither is
      // read for either name.
      for (const char* file : {"gsw", "UNABLE_TO_LOAD_MODULE_FILENAME.gsw"}) directory.write(file, "SampleGSwitch 1\n");
      pretended_module_file_name = name;
      EXPECT_TRUE(GSwitch_ReadGswFile().empty());
    });
  }
}

TEST_IN_CHILD(UnknownModule, StillHandsItsSettingsToALibrary) {
  // Static, because a lambda converts to a plain function pointer only when it captures nothing.
  static Texts received;
  void (*const entry_point)(const char*, int, char**) = [](const char* program, int argc, char** argv) {
    EXPECT_STREQ(program, "other.dll");
    EXPECT_EQ(argv[argc], nullptr);
    received.assign(argv, argv + argc);
  };
  pretended_module_file_name = nullptr;
  GSwitch_AddPassDown("a", true);
  GSwitch_RegisterSharedLibrary("other.dll", reinterpret_cast<void*>(entry_point));
  // The placeholder name takes the program's place in argv[0], and the switch "a" arrives as
  // "-ORXArgXa".
  EXPECT_EQ(received, (Texts{"UNABLE_TO_LOAD_MODULE_FILENAME", "-ORXArgXa"}));
}

}  // namespace
