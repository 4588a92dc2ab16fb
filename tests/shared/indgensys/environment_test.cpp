/*
 * Checks what the library knows of its surroundings: variables, the process, user directories, the
 * current directory, the program's own directory and the Windows version. Some answers are
 * remembered once found, and variables belong to the whole process, so the tests that change HOME,
 * PATH or the program directory run in a child process. Paths come back with backslashes in many
 * places, which `slashed` evens out before a comparison.
 */
#include "shared/indgensys/environment.h"

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/genout/genout.h"
#include "shared/indgensys/host.h"
#include "shared/indgensys/program.h"
#include "shared/indgensys/user.h"
#include "shared/viewpath/viewpath.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

// Takes over the string that `gen_which` returns. A program that is not found shows up as
// `kNullText`.
std::string which(const char* name, bool try_program_dir, bool canonical) {
  return slashed(take_string(gen_which(name, try_program_dir, canonical)));
}

TEST(Environment, AnEmptyVariableCountsAsUnset) {
  EXPECT_TRUE(gen_setenv("FLASH_TEST_VARIABLE", "a=b"));
  EXPECT_STREQ(gen_getenv("FLASH_TEST_VARIABLE", "fallback"), "a=b");
  EXPECT_TRUE(gen_setenv("FLASH_TEST_VARIABLE", nullptr));
  EXPECT_STREQ(gen_getenv("FLASH_TEST_VARIABLE", "fallback"), "fallback");
  EXPECT_FALSE(gen_setenv("", "x"));
  EXPECT_EQ(gen_getenv_nonempty(nullptr), nullptr);
}

TEST(Environment, KnowsThisProcessAndTheTime) {
  EXPECT_TRUE(gen_pidalive(gen_getpid()));
  EXPECT_FALSE(gen_pidalive(0x7FFFFFFC));

  // Taken before the call, so the comparison below holds even if the clock moves on to the next
  // second in between.
  const int64_t before = std::time(nullptr);
  int64_t stored = 0;
  const int64_t now = gen_time_hook(&stored);
  EXPECT_EQ(stored, now);
  EXPECT_GE(now, before);
}

TEST_IN_CHILD(User, DirectoriesOutliveChangesToTheEnvironment) {
  const ScratchDirectory scratch;
  gen_setenv("HOME", nullptr);
  EXPECT_EQ(gen_gethome(), nullptr);
  // Without a home directory the tilde stays as it is.
  EXPECT_EQ(take_string(gen_abspath("~")), "~");

  gen_setenv("HOME", "c:/users/./me");
  gen_setenv("APPDATA", scratch.path().c_str());
  const char* home = gen_gethome();
  const char* application_data = gen_getappdatadir();
  // Even rounds set APPDATA and odd ones HOME, to texts of 1 to 100 characters. Pointers into the
  // environment itself would hardly survive this, so the two taken above must refer to copies that
  // the library keeps.
  for (int i = 0; i < 100; ++i) gen_setenv(i % 2 ? "HOME" : "APPDATA", std::string(i + 1, 'x').c_str());
  EXPECT_STREQ(home, "c:/users/./me");
  EXPECT_EQ(application_data, scratch.path());
  EXPECT_EQ(gen_getappdatadir(), application_data);

  // HOME now holds a hundred times "x", so the tilde is expanded from the remembered directory.
  // `gen_gethome` returns that text as it was set, while the path functions also normalize it.
  EXPECT_EQ(take_string(gen_abspath("~")), "C:\\users\\me");
  EXPECT_EQ(take_string(gen_resolvepath("base", "~//a/../b")), "C:\\users\\me\\b");
}

TEST(CurrentDirectory, MakesPathsAbsolute) {
  const WorkingDirectory here;
  EXPECT_EQ(slashed(take_string(gen_abspath("a/../b"))), slashed(here.path("b")));
  // A tilde stands for the home directory only as a whole component; `~b` is an ordinary name.
  EXPECT_EQ(slashed(take_string(gen_resolvepath(nullptr, "~b"))), slashed(here.path("~b")));
  EXPECT_EQ(take_string(gen_abspath("c:/a//b")), "C:\\a\\b");
  // A URL is left alone, even where it contains "..".
  EXPECT_EQ(take_string(gen_abspath("http://h/a/../b")), "http://h/a/../b");
  EXPECT_EQ(take_string(gen_resolvepath("C:/a/b", "../c")), "C:\\a\\c");
  // A path that starts with a separator ignores the base together with its drive.
  EXPECT_EQ(take_string(gen_resolvepath("C:/a", "/x/./y")), "\\x\\y");
  EXPECT_EQ(take_string(gen_resolvepath("C:/a", "")), "");
  EXPECT_EQ(gen_resolvepath("C:/a", nullptr), nullptr);
}

// `gen_getcwd` answers from memory. A change made through `std::filesystem` goes unnoticed, and
// `V_chdir` is the call that moves both the process and the remembered directory.
TEST(CurrentDirectory, FollowsOnlyTheLibrarysOwnChanges) {
  const WorkingDirectory here;
  EXPECT_EQ(gen_getcwd(), here.path());
  std::filesystem::current_path(here.makeDirectory("a"));
  EXPECT_EQ(gen_getcwd(), here.path());
  EXPECT_EQ(V_chdir(here.makeDirectory("b").c_str()), 0);
  EXPECT_EQ(gen_getcwd(), here.path("b"));
}

TEST(CurrentDirectory, RootsAreDrivesAndShares) {
  const auto is_root = [](const std::string& path) { return gen_isroot(path.c_str(), static_cast<int>(path.size())); };
  for (const char* path : {"C:", "c:\\", "\\\\srv\\share", "//srv/share/"}) EXPECT_TRUE(is_root(path)) << path;
  // A server without a share is no root, and neither is a lone separator. The length is passed
  // separately, so the function can be asked about the beginning of a longer path.
  for (const char* path : {"C:\\dir", "\\", "\\\\", "\\\\srv", "\\\\srv\\", "\\\\srv\\share\\x", ""})
    EXPECT_FALSE(is_root(path)) << path;
}

// Both paths are normalized before they are compared, and letter case is ignored. A directory
// counts as below itself. `C:\ab` shares its first characters with `C:\a` but not a whole
// component, so it is not below it.
TEST(CurrentDirectory, BelowMeansAWholeComponentFurther) {
  EXPECT_TRUE(gen_isbelow("c:/A/x/../b", "C:\\a"));
  EXPECT_TRUE(gen_isbelow("c:/a", "C:\\A"));
  EXPECT_TRUE(gen_isbelow("C:\\x", "C:\\"));
  EXPECT_TRUE(gen_isbelow("/x", "/"));
  EXPECT_FALSE(gen_isbelow("C:\\ab", "C:\\a"));
  EXPECT_FALSE(gen_isbelow("abc", "a"));
  EXPECT_FALSE(gen_isbelow("C:\\a\\..\\b", "C:\\a"));
}

TEST_IN_CHILD(Program, IsFoundBesideThisOneOrAlongPath) {
  const WorkingDirectory here;
  // A directory with the right name must not be taken for the program, so the search goes on from
  // A to B.
  here.makeDirectory("A/tool.exe");
  here.write("B/tool.exe", "");
  gen_setenv("PATH", "A;;B");
  EXPECT_EQ(which("tool", false, false), "B/tool");
  EXPECT_EQ(which("tool", false, true), slashed(here.path("B/tool")));
  // A name with a directory part is not looked up along PATH: `B/tool.exe` is found as it stands
  // and made absolute, while `./tool` fails although B has a tool.
  EXPECT_EQ(which("B/tool.exe", false, false), slashed(here.path("B/tool.exe")));
  EXPECT_EQ(which("./tool", false, false), kNullText);
  EXPECT_EQ(which(nullptr, false, false), kNullText);

  here.write("tool.exe", "");
  // The empty element between A and B stands for the current directory, so the new file is found
  // before the one in B. The result has neither directory nor extension.
  EXPECT_EQ(which("tool", false, false), "tool");
  EXPECT_EQ(slashed(take_string(gen_whichdir("tool", false, true))), slashed(here.path()));

  here.write("bin/tool.exe", "");
  gen_setprogdir("bin");
  // The program directory was given as a relative path but comes back absolute, both here and at
  // the front of PATH.
  EXPECT_EQ(which("tool", true, false), slashed(here.path("bin/tool")));
  gen_addprogdirtopath();
  EXPECT_EQ(gen_getenv_nonempty("PATH"), here.path("bin") + ";A;;B");
}

TEST_IN_CHILD(Program, AnUnknownDirectoryIsReportedOnceAndNeverTakenForTheCurrentOne) {
  const WorkingDirectory here;
  // A decoy in the current directory: it would be found if an unknown program directory were
  // treated as an empty path.
  here.write("tool.exe", "");
  gen_setenv("PATH", "A");
  CapturedMessages messages;
  EXPECT_EQ(gen_getprogdir(), nullptr);
  EXPECT_EQ(which("tool", true, false), kNullText);
  gen_addprogdirtopath();
  EXPECT_STREQ(gen_getenv_nonempty("PATH"), "A");
  // Three calls needed the program directory, yet the warning appears once.
  EXPECT_EQ(messages.take(),
            "warning: gen_getprogdir(): for (null) returns NULL\n"
            "\tmost likely gen_init() was not called with the correct argv[0] value\n");

  // `gen_setprogpath` takes the path of a file and keeps its directory, whereas `gen_setprogdir`
  // takes the directory itself.
  gen_setprogpath(here.write("bin/service.dll", "").c_str());
  EXPECT_EQ(slashed(text_or_null(gen_getprogdir())), slashed(here.path("bin")));
}

TEST(Program, PathElementsAreCutToTheBuffer) {
  std::vector<std::string> elements;
  char buffer[4] = {};
  // The limit of 3 leaves out the terminator, hence the buffer of 4. From "cdefg" the buffer gets
  // "cde", and the rest is dropped rather than returned as the next element. Empty elements are
  // skipped.
  for (const char* list = ";ab;;cdefg;h;"; (list = gen_nextpathelem(list, buffer, 3));) elements.emplace_back(buffer);
  EXPECT_EQ(elements, (std::vector<std::string>{"ab", "cde", "h"}));
}

TEST_IN_CHILD(Program, ADevelopmentTreeIsKnownByItsNeighbours) {
  const WorkingDirectory here;
  here.makeDirectory("tree/ide");
  here.makeDirectory("tree/src/target");
  // `src/target` alone is not enough; `src/configuration` must be there beside it.
  EXPECT_FALSE(gen_isdevdir("tree/ide"));
  here.makeDirectory("tree/src/configuration");
  EXPECT_TRUE(gen_isdevdir("tree/ide"));

  here.write("host64/.redirect_host32", "../tree/ide\n");
  // The text in the file is relative to the directory that holds it, and its line end is dropped:
  // `host64/../tree/ide` becomes `tree\ide`. This is how `host64`, which has no such neighbours,
  // still counts as part of a development tree below.
  EXPECT_EQ(take_string(gen_readredirect("host64", ".redirect_host32")), "tree\\ide");
  gen_setprogdir("host64");
  EXPECT_TRUE(gen_isdevtree());

  here.makeDirectory("tree/ide/defaults");
  EXPECT_TRUE(gen_isdevtree());
  EXPECT_FALSE(gen_isdevtree_alt());
}

TEST(Host, VersionsHaveTheirNames) {
  // The numbers are platform, major and minor version, then the service pack text, which is
  // appended to the name. Where the table has no name for a version, plain "Windows" remains: {2,
  // 6, 2, "SP"} gives "Windows SP".
  const std::pair<WindowsVersion, const char*> cases[] = {{{1, 4, 0}, "Windows 95"},
                                                          {{1, 4, 90}, "Windows 98"},
                                                          {{2, 4, 3}, "Windows NT"},
                                                          {{2, 5, 0}, "Windows 2000"},
                                                          {{2, 5, 1, "SP 3"}, "Windows XP SP 3"},
                                                          {{2, 5, 2}, "Windows Server2003"},
                                                          {{2, 6, 0}, "Windows Vista"},
                                                          {{2, 6, 1}, "Windows 7"},
                                                          {{2, 6, 2, "SP"}, "Windows SP"},
                                                          {{}, "Windows"}};
  for (const auto& [version, name] : cases) EXPECT_EQ(windows_name(version), name);

  EXPECT_TRUE(text_or_null(gen_getosname(1)).starts_with("Windows"));
  EXPECT_EQ(gen_getosname(2), nullptr);
  EXPECT_TRUE(gen_isxporlater() && gen_isvistaorlater() && !gen_iswin98());
}

TEST(Host, AVolumeRootIsADriveOrAShare) {
  // The last component is taken for a file, so `\\h\f` has a host but no share and yields nothing.
  // A path that ends in a separator has no file and yields nothing either.
  const std::pair<const char*, const char*> cases[] = {{"C:\\a\\b", "C:\\"}, {"\\\\h\\s\\d\\f", "\\\\h\\s\\"},
                                                       {"\\\\h\\f", ""},     {"\\\\h", ""},
                                                       {"C:\\a\\", ""},      {"", ""}};
  for (const auto& [path, root] : cases) EXPECT_EQ(volume_root_of(path), root) << path;
}

}  // namespace
