/*
 * Builds small installations in a scratch directory and checks which directories and files the
 * configuration functions choose. The fixture names the program, its directory and the user's data
 * directory; tests then add marker files, directories or environment variables and compare results
 * as paths relative to the scratch root. Program names, environment and cached directories belong
 * to the whole process, so each test runs in a child.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "shared/fileio/flags.h"
#include "shared/genout/genout.h"
#include "shared/indconfig/find_config.h"
#include "shared/indconfig/install_dirs.h"
#include "shared/indconfig/user_dirs.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/program.h"
#include "shared/version/version.h"
#include "shared/viewpath/viewpath.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/library_string.h"
#include "tests/support/scratch_directory.h"

namespace {

// The directory getters answer this type with null and a warning. The searches must pass over it
// and go on to the next type in their list.
constexpr auto kUnsupported = static_cast<InstallType>(5);

// A program in "bin", for a user whose application data is in "home".
class Machine : public ScratchDirectory {
 public:
  Machine() {
    gen_setprogname("tool");
    gen_setprogpath(path("bin/tool").c_str());
    gen_setprogdir(makeDirectory("bin").c_str());
    gen_setenv("APPDATA", makeDirectory("home").c_str());
    // Null for both variables, so that values inherited from the surrounding environment do not
    // steer the results.
    gen_setenv("ORX_VAL_CFG_DIR", nullptr);
    gen_setenv("ORX_REDIRECT_TOOLS_PATH", nullptr);
  }

  // A path in the form that write() takes. The second form also releases it.
  std::string nameOf(const char* absolute) const {
    std::string name = absolute ? absolute : "<null>";
    std::ranges::replace(name, '\\', '/');
    // The root gets forward slashes too, or the prefix would not match the converted name. A path
    // outside the root is returned whole, which makes a wrong result visible in the failure text.
    const std::string root = std::filesystem::path(path()).generic_string() + '/';
    return name.starts_with(root) ? name.substr(root.size()) : name;
  }
  // The return type of the library function picks the form: a `char*` result is released through
  // take_string, a `const char*` result is left alone.
  std::string nameOf(char* absolute) const { return nameOf(take_string(absolute).c_str()); }

  // Deletes each file that `search` finds until there is none, and returns their directories.
  template <typename Search>
  std::string drain(Search search) const {
    std::string order;
    // Removing each hit exposes the next directory in line, so the text returned is the search
    // order: finding "bin/config/f" and then "bin/defaults/f" gives "bin/config bin/defaults ". A
    // failed removal also ends the loop, which would otherwise find the same file for ever.
    for (std::string name; (name = nameOf(search())) != "<null>" && std::filesystem::remove(path(name));)
      order += name.substr(0, name.rfind('/')) + ' ';
    return order;
  }

  const std::string versioned = "v" + std::to_string(gen_getmajorversion());
};

TEST_IN_CHILD(InstallDirs, FollowTheRedirectMarker) {
  const Machine machine;
  // The path is relative to the directory holding the marker, so "../ide" seen from "bin" is "ide"
  // under the root. The newline is not part of it.
  machine.write("bin/.redirect_host32", "../ide\n");
  // Lies in the program's own "bin/defaults"; it is found although the defaults directory itself
  // is redirected to "ide/defaults".
  machine.write("bin/defaults/.ide_sequence", "");
  for (const InstallType type : {kInstallTools, kInstallSecondTools, kInstallIde}) {
    EXPECT_EQ(machine.nameOf(gen_getinstalldir(type)), "ide");
    EXPECT_EQ(machine.nameOf(gen_getinstallconfigdir(type)), "ide/config");
    EXPECT_EQ(machine.nameOf(gen_getdefaultsdir(type)), "ide/defaults");
  }
  EXPECT_EQ(machine.nameOf(gen_gettargetdir()), "ide/target");
  EXPECT_EQ(machine.nameOf(gen_getprogfile()), "bin/tool");
  EXPECT_TRUE(gen_isidesequence());
  // Refused here, while the installation with the RTOS marker accepts such a call.
  EXPECT_FALSE(gen_settoolsinstalldir(machine.path("ide").c_str()));

  EXPECT_EQ(machine.nameOf(gen_gettoolpath("cc", nullptr, true)), "ide/cc");
  // Only an existing file moves the answer into "host64", and only when the last argument is true.
  // The result comes without ".exe".
  machine.write("ide/host64/cc.exe", "");
  EXPECT_EQ(machine.nameOf(gen_gettoolpath("cc", nullptr, true)), "ide/host64/cc");
  EXPECT_EQ(machine.nameOf(gen_gettoolpath("cc", nullptr, false)), "ide/cc");
}

TEST_IN_CHILD(InstallDirs, ADevelopmentTreeMapsOntoItsSourcesUntilTheCachesAreReset) {
  const Machine machine;
  // With no "bin/target" but these two directories beside "bin", the program counts as running
  // from a development tree.
  machine.makeDirectory("src/target");
  machine.makeDirectory("src/configuration");
  EXPECT_EQ(machine.nameOf(gen_getideconfigdir()), "src/configuration/orx_internal");
  EXPECT_EQ(machine.nameOf(gen_getsitedefaultconfigdir(kInstallTools)), "src/configuration/defaults");
  EXPECT_EQ(machine.nameOf(gen_gettargetdir()), "src/target");
  EXPECT_FALSE(gen_isidesequence());

  machine.makeDirectory("bin/target");
  // EXPECT_EQ compares pointers here, so both calls must hand out the same stored text. Creating
  // "bin/target" has no effect until the reset below.
  EXPECT_EQ(gen_getinstallconfigdir(kInstallIde), gen_getideconfigdir());
  gen_resetconfigdirs();
  EXPECT_EQ(machine.nameOf(gen_getinstallconfigdir(kInstallIde)), "bin/config");
  EXPECT_EQ(machine.nameOf(gen_gettargetdir()), "bin/target");
  // Not everything moves with the reset: the site defaults still come from the sources, as
  // "bin/target" is the only directory that was added.
  EXPECT_EQ(machine.nameOf(gen_getsitedefaultconfigdir(kInstallTools)), "src/configuration/defaults");
}

TEST_IN_CHILD(InstallDirs, AnRtosInstallationTakesOneToolsDirectory) {
  const Machine machine;
  machine.write("bin/.rtos_is_quorvalin", "yes\n");
  // Asked before the tools directory is set, so that the later "tools/config" shows the setting
  // replacing an answer already given.
  EXPECT_EQ(machine.nameOf(gen_getinstallconfigdir(kInstallTools)), "bin/config");

  EXPECT_TRUE(gen_settoolsinstalldir(machine.path("tools").c_str()));
  // The same directory in another spelling is accepted again, since "bin/../tools" is "tools". A
  // different one is refused once the choice is made.
  EXPECT_TRUE(gen_settoolsinstalldir(machine.path("bin/../tools").c_str()));
  EXPECT_FALSE(gen_settoolsinstalldir(machine.path("other").c_str()));
  EXPECT_EQ(machine.nameOf(gen_getinstallconfigdir(kInstallTools)), "tools/config");
  // The setting reaches kInstallTools only; the second tools stay with the program.
  EXPECT_EQ(machine.nameOf(gen_getinstalldir(kInstallSecondTools)), "bin");
}

TEST_IN_CHILD(InstallDirs, TheEnvironmentRedirectsToolsOnlyWhereTheMarkerIs) {
  const Machine machine;
  const std::string directory = machine.path("bin");
  gen_setenv("ORX_REDIRECT_TOOLS_PATH", "../chosen");
  // Without a marker file the environment variable alone redirects nothing.
  EXPECT_EQ(gen_readredirecttools(directory.c_str(), false), nullptr);
  machine.write("bin/.redirect_tools", "../marked\n");
  EXPECT_EQ(machine.nameOf(gen_readredirecttools(directory.c_str(), false)), "chosen");
  // With true the variable is ignored and the path comes from the marker's text.
  EXPECT_EQ(machine.nameOf(gen_readredirecttools(directory.c_str(), true)), "marked");

  // The current directory now holds a marker, so the null below shows that a null directory is not
  // taken to mean the current one.
  ASSERT_EQ(V_chdir(directory.c_str()), 0);
  EXPECT_EQ(gen_readredirecttools(nullptr, true), nullptr);
}

TEST_IN_CHILD(InstallDirs, WhatIsUnknownGivesNullAndWarnsOnce) {
  CapturedMessages messages;
  // Uses up what this call itself may report, so that the text compared below holds only the
  // warnings of the getters.
  gen_getprogdir();
  messages.take();
  // The second round must return null again but add no text, as each warning is given once.
  for (int round = 0; round < 2; ++round) {
    for (const InstallType type : {kUnsupported, kInstallIde})
      for (const auto get : {gen_getinstalldir, gen_getinstallconfigdir, gen_getdefaultsdir})
        EXPECT_EQ(get(type), nullptr);
    for (const auto get : {gen_getideconfigdir, gen_gettargetdir, gen_getprogfile}) EXPECT_EQ(get(), nullptr);
  }
  EXPECT_EQ(messages.take(),
            "warning: gen_getinstalldir(): Unsupported install type\n"
            "warning: gen_getinstallconfigdir(): Unsupported install type\n"
            "warning: gen_getsitedefaultconfigdir(): Unsupported install type\n"
            "warning: gen_getinstalldir(): for (null) returns NULL\n"
            "\tmost likely gen_init() was not called with the correct argv[0] value\n");

  // The program becomes known only now. The right answer afterwards shows that the earlier null
  // results were not kept.
  const Machine machine;
  EXPECT_EQ(machine.nameOf(gen_getideconfigdir()), "bin/config");
}

TEST_IN_CHILD(UserDirs, AreCreatedOnRequestAndTheEnvironmentAlwaysWins) {
  const Machine machine;
  // With false the path is only computed, and the next line checks that nothing was created.
  EXPECT_EQ(machine.nameOf(gen_getuserconfigdir(false, nullptr)), "home/ORX");
  EXPECT_FALSE(machine.exists("home/ORX"));
  char* error = nullptr;
  EXPECT_EQ(machine.nameOf(gen_getuserconfigverdir(true, &error)), "home/ORX/" + machine.versioned);
  EXPECT_EQ(error, nullptr);
  EXPECT_TRUE(machine.exists("home/ORX/" + machine.versioned));

  // A regular file where a directory is wanted makes creation fail. The path is returned all the
  // same, and the failure is told only through `error`, whose text the caller must release.
  const std::string blocked = machine.write("file", "");
  gen_setuserconfigdir(blocked.c_str());
  EXPECT_EQ(gen_getuserconfigdir(true, &error), blocked);
  EXPECT_EQ(take_string(error), "Couldn't create user config directory: " + blocked);
  const std::string blocked_version = gen_getuserconfigverdir(true, &error);
  EXPECT_EQ(take_string(error), "Couldn't create user config directory: " + blocked_version);

  gen_setenv("ORX_VAL_CFG_DIR", machine.path("chosen").c_str());
  EXPECT_EQ(machine.nameOf(gen_getuserconfigverdir(false, nullptr)), "chosen/" + machine.versioned);
  // Set after the environment variable and still without effect, so the variable wins whatever the
  // order.
  gen_setuserconfigdir(blocked.c_str());
  EXPECT_EQ(machine.nameOf(gen_getuserconfigdir(false, nullptr)), "chosen");
}

TEST_IN_CHILD(FindConfig, EachSearchHasItsOrder) {
  const Machine machine;
  // The searches go through kUnsupported, which warns; capturing keeps that text out of the test's
  // output.
  const CapturedMessages unsupported_type_warnings;
  const std::string user = "home/ORX/" + machine.versioned;
  const std::string first = machine.path("first");
  const std::string last = machine.path("last");
  // One entry in an array of two leaves the second null, which ends the list, as only the data
  // pointer is passed. The zero left at the end of `types` does the same.
  const std::array<const char*, 2> before{first.c_str()};
  const std::array<const char*, 2> after{last.c_str()};
  const std::array<InstallType, 3> types{kUnsupported, kInstallIde};

  const auto order_of = [&](auto search) {
    // All seven files are written again for each search, since drain deletes those it finds.
    // Directories that a search never visits keep theirs, and it shows as a missing name in the
    // order.
    for (const char* directory : {user.c_str(), "home/ORX", "bin", "bin/config", "bin/defaults", "first", "last"})
      machine.write(std::string(directory) + "/f", "");
    return machine.drain(search);
  };
  for (const bool defaults_only : {false, true}) {
    SCOPED_TRACE(defaults_only);
    // Asking for defaults only drops both user directories and "bin/config". The caller's own
    // directories stay: "first" comes after the user's and before the installed ones, "last" at
    // the end.
    const std::string users = defaults_only ? "" : user + " home/ORX ";
    const std::string installed = defaults_only ? "bin/defaults " : "bin/config bin/defaults ";
    const std::string leading = users + "first ";
    EXPECT_EQ(order_of([&] { return gen_findconfigfile(types.data(), defaults_only, "f", kAccessRead); }),
              users + installed);
    EXPECT_EQ(
        order_of([&] { return gen_findconfigfile_in(types.data(), first.c_str(), defaults_only, "f", kAccessRead); }),
        leading + installed);
    EXPECT_EQ(order_of([&] {
                return gen_findconfigfile_list("f", kAccessRead, defaults_only, before.data(), after.data(), nullptr);
              }),
              leading + installed + "last ");
  }
  // Looks in the installation directory itself, which none of the searches above visit.
  EXPECT_EQ(order_of([&] { return gen_findininstalldirs(types.data(), "f", kAccessRead); }), "bin ");
}

TEST_IN_CHILD(FindConfig, DirectoriesAbsoluteNamesAndExecutables) {
  const Machine machine;
  const std::array<InstallType, 2> types{kInstallIde};
  const auto find = [&](const std::string& name) {
    return machine.nameOf(gen_findconfigfile(types.data(), false, name.c_str(), kAccessExists));
  };
  // A directory of the wanted name in the user's area is passed over, although that area is
  // searched first. In "bin/config" a directory does count, but not when given by its absolute
  // name, nor in the list search.
  machine.makeDirectory("home/ORX/d");
  EXPECT_EQ(find(machine.makeDirectory("bin/config/d")), "<null>");
  EXPECT_EQ(find("d"), "bin/config/d");
  EXPECT_EQ(gen_findconfigfile_list("d", kAccessExists, false, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(find(machine.write("elsewhere", "")), "elsewhere");

  // Only a search for execute access tries the ".exe" suffix, and it reports the name without it.
  machine.write("bin/cc.exe", "");
  EXPECT_EQ(machine.nameOf(gen_findininstalldirs(types.data(), "cc", kAccessExecute)), "bin/cc");
  EXPECT_EQ(gen_findininstalldirs(types.data(), "cc", kAccessRead), nullptr);
}

TEST_IN_CHILD(FindConfig, SettingsFilePrefersTheOverrideThenTheCommonFile) {
  const Machine machine;
  const auto settings = [&](bool fallback, bool allow_override) {
    // The program's suffix is replaced, so "cc.exe" leads to "cc.cfg".
    return machine.nameOf(gen_getcfgfile(machine.path("bin").c_str(), "cc.exe", fallback, allow_override));
  };
  // Neither file exists yet. A name is returned anyway, and `fallback` decides whether it is the
  // common one or the program's own.
  EXPECT_EQ(settings(false, true), "bin/orx.cfg");
  EXPECT_EQ(settings(true, true), "bin/cc.cfg");
  machine.write("bin/orx.cfg", "");
  machine.write("bin/override/cc.cfg", "");
  // Once the common file exists it is preferred even with `fallback` set. Only an override, where
  // allowed, comes before it.
  EXPECT_EQ(settings(true, false), "bin/orx.cfg");
  EXPECT_EQ(settings(true, true), "bin/override/cc.cfg");
}

}  // namespace
