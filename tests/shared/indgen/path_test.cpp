/*
 * Runs the path functions over tables of literal inputs and compares each result with the expected
 * text. In-place rewriters go through after, which gives them a heap copy. Results that the caller
 * must own go through take_string, while borrowed pointers are only read through text_or_null, and
 * both show a null as kNullText. The tables expect backslashes in built paths, so the one test
 * that changes the separator runs in a child process and leaves the others alone.
 */
#include "shared/indgen/path.h"

#include <string>

#include <gtest/gtest.h>

#include "shared/indgen/concat.h"
#include "shared/indgensys/environment.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

// In a block of exactly its size, so that the sanitizer sees any overrun.
std::string after(void (*rewrite)(char*), const char* path) {
  // The rewriters write into their argument, and writing to a string literal is undefined, so they
  // get a copy. A null path takes the same route and must come out as kNullText.
  char* copy = gen_strdup(path);
  rewrite(copy);
  return take_string(copy);
}

TEST(Path, NormalisingFoldsStepsButKeepsRootsAndEnds) {
  // A ".." removes the name before it; what is left over depends on the start. In "a/../../b" the
  // first ".." cancels a and the second stays, giving "..\b", but after a root, as in
  // "/a/../../b", the surplus is dropped. "C:..\a" has a drive but no root, so its ".." stays. A
  // leading "." survives in "./a" but not before "..". A path that cancels out entirely becomes
  // "", not ".".
  const std::pair<const char*, const char*> cases[] = {{"a//b", "a\\b"},
                                                       {"a/./b", "a\\b"},
                                                       {"x/a/../b", "x\\b"},
                                                       {"a/b/..", "a"},
                                                       {"a/b/../", "a\\"},
                                                       {"a/b/", "a\\b\\"},
                                                       {"a/../../b", "..\\b"},
                                                       {"/a/../../b", "\\b"},
                                                       {"/..", "\\"},
                                                       {"x/..", ""},
                                                       {"./a", ".\\a"},
                                                       {"/./a", "\\.\\a"},
                                                       {"./../x", "..\\x"},
                                                       {"c:\\a\\..\\b", "C:\\b"},
                                                       {"//host/share/../x", "\\\\host\\x"},
                                                       {"/..x", "\\..x"},
                                                       {"../../a/.", "..\\..\\a"},
                                                       {"C:..\\a", "C:..\\a"},
                                                       {"C:/../../a", "C:\\a"},
                                                       {"a/b/c/../../..", ""},
                                                       {"", ""},
                                                       {"//", "\\\\"},
                                                       {nullptr, kNullText}};
  // The label goes through text_or_null because the last row holds a null path, which must not be
  // streamed as a C string.
  for (const auto& [path, expected] : cases) EXPECT_EQ(after(gen_normpath, path), expected) << text_or_null(path);

  // The raw form splits at '/' alone and keeps slashes and drive case. "a\b" is therefore one
  // component, and the single ".." removes all of it.
  EXPECT_EQ(after(gen_normpath_raw, "c:/a\\b/../x//y"), "c:/x/y");
}

TEST(Path, JoiningNormalisesOnlyWhatItReallyJoins) {
  // gen_pathcat and gen_pathjoin differ in two ways. A name starting with "~/" is appended by the
  // first but replaces the directory in the second, and an empty name still gets the directory
  // normalised by the first ("a//b" to "a\b") but not by the second. Where one side is returned
  // alone, as with "" and "x//y", its text stays untouched. Joining "a" and ".." gives ".",
  // although gen_normpath turns "x/.." into "".
  const struct {
    const char *dir, *name, *cat, *join;
  } cases[] = {{"a/b", "c", "a\\b\\c", "a\\b\\c"},
               {"a/", "c", "a\\c", "a\\c"},
               {"a//b", "", "a\\b", "a//b"},
               {"", "x//y", "x//y", "x//y"},
               {"d", "~/x", "d\\~\\x", "~/x"},
               {"d", "~x", "d\\~x", "d\\~x"},
               {"d", "c:/x/", "c:/x/", "c:/x/"},
               {"a", "..", ".", "."},
               {"a", nullptr, "a", "a"},
               {nullptr, "", "", kNullText},
               {nullptr, nullptr, kNullText, kNullText},
               {"/", "x", "\\x", "\\x"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(text_or_null(row.dir) + " + " + text_or_null(row.name));
    EXPECT_EQ(take_string(gen_pathcat(row.dir, row.name)), row.cat);
    EXPECT_EQ(take_string(gen_pathjoin(row.dir, row.name)), row.join);
  }

  // With more parts the same rule applies at each step: "~" discards "a" and "b" in the joining
  // form, and is appended in the cat form. In the last call "/b" discards "a", and the null part
  // is skipped without adding a separator.
  EXPECT_EQ(take_string(gen_pathjoin3("a", "b", "~")), "~");
  EXPECT_EQ(take_string(gen_pathjoin_cat("a", "b", "~")), "a\\b\\~");
  EXPECT_EQ(take_string(gen_pathjoin4("a", "/b", nullptr, "d")), "\\b\\d");
}

TEST_IN_CHILD(Path, ResultsUseTheSeparatorThatWasSet) {
  EXPECT_EQ(gen_setpathsep('/'), '/');
  // The call returns ':' but the next result is still built with '/', so the return value does not
  // tell which separator is in force.
  EXPECT_EQ(gen_setpathsep(':'), ':');
  EXPECT_EQ(take_string(gen_pathcat("a\\b", "c")), "a/b/c");
  // Backslashes still count as separators in the input after the output separator has changed.
  EXPECT_TRUE(gen_pathendswith("C:\\a\\b", "a\\b", true));
}

TEST(Path, SplitsAtSeparatorsAndDrives) {
  // Null means that there is no such part, and "" that the part is there but empty: "x" has no
  // directory, while "a/b/" has an empty base. Only a single letter before ':' makes a drive for
  // gen_basename, so "ab:c" stays whole there, but gen_lastname cuts at any colon. First and rest
  // put together give back "a/b/", but not "/x", whose rest keeps the whole path. Depth counts a
  // drive followed by a separator as a level of its own, so "C:/x" is 2 and "C:x" is 1.
  const struct {
    const char *path, *dir, *base, *last, *first, *rest;
    int depth;
  } cases[] = {{"a/b\\c", "a/b", "c", "c", "a", "/b\\c", 3},
               {"a/b/", "a/b", "", "", "a", "/b/", 2},
               {"x", kNullText, "x", "x", "x", kNullText, 1},
               {"/x", "/", "x", "x", "x", "/x", 1},
               {"C:/x", "C:/", "x", "x", "C:", "/x", 2},
               {"C:x", "C:", "x", "x", "C:", "x", 1},
               {"ab:c", "ab:", "ab:c", "c", "ab:", "c", 1},
               {"/", "/", "", "", "", "/", 1},
               {"", kNullText, "", "", "", kNullText, 0},
               {nullptr, kNullText, kNullText, kNullText, kNullText, kNullText, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(text_or_null(row.path));
    // gen_dirname and gen_pathfirst hand over strings that take_string consumes; the other three
    // text results are only looked at.
    EXPECT_EQ(take_string(gen_dirname(row.path)), row.dir);
    EXPECT_EQ(text_or_null(gen_basename(row.path)), row.base);
    EXPECT_EQ(text_or_null(gen_lastname(row.path)), row.last);
    EXPECT_EQ(take_string(gen_pathfirst(row.path)), row.first);
    EXPECT_EQ(text_or_null(gen_pathrest(row.path)), row.rest);
    EXPECT_EQ(gen_pathdepth(row.path), row.depth);
  }

  // The two differ on the colon in the same way as gen_basename and gen_lastname.
  EXPECT_TRUE(gen_isbarename("ab:c"));
  EXPECT_FALSE(gen_isbarename2("ab:c"));
  EXPECT_FALSE(gen_isbarename(""));
  EXPECT_TRUE(gen_basenameis("a/b", "b"));
  EXPECT_FALSE(gen_basenameis("a/b", "B"));
  // An empty base name matches nothing, not even "".
  EXPECT_FALSE(gen_basenameis("a/", ""));
}

TEST(Path, DrivesSeparatorsAndHomeAreAbsolute) {
  // A drive letter is enough, so "C:x" counts as absolute although it has no root. "~" counts only
  // alone or before a separator; "~user" is merely rooted.
  for (const char* path : {"C:x", "\\x", "/", "~", "~\\x"}) EXPECT_TRUE(gen_isabspath(path)) << path;
  for (const char* path : {"~user", "x/y", "ab:", ""}) EXPECT_FALSE(gen_isabspath(path)) << path;
  EXPECT_TRUE(gen_isrootedpath("~user"));
  EXPECT_FALSE(gen_isrootedpath(nullptr));
}

TEST(Path, ExtensionSeesThroughSharedObjectVersions) {
  // Up to two numeric parts after ".so" or ".sa" are looked through, so "libx.sa.1.22" gives "sa",
  // but a third number makes the last one the extension. Every part must be purely numeric, and a
  // stem must precede the ".so": "x.so.1a2" gives "1a2" and ".so.1" gives "1". A final dot yields
  // "", and no dot in the last component yields null.
  const std::pair<const char*, const char*> cases[] = {
      {"file.c", "c"},     {".profile", "profile"}, {"file.", ""},          {"dir.x/file", kNullText},
      {"libc.so.6", "so"}, {"libx.sa.1.22", "sa"},  {"libx.so.1.2.3", "3"}, {"libx.so.a1.2", "2"},
      {"x.so.1a2", "1a2"}, {".so.1", "1"},          {"x.so.", ""},          {nullptr, kNullText}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(text_or_null(gen_fileext(path)), expected) << text_or_null(path);

  // Case and a leading dot in the wanted extension do not matter, and null asks whether there is
  // any extension at all.
  EXPECT_TRUE(gen_hasext("a.TXT", ".txt"));
  EXPECT_TRUE(gen_hasext("a.c", nullptr));
  EXPECT_FALSE(gen_hasext("a", nullptr));
}

TEST(Path, NamesAreRebuiltAroundTheStem) {
  // Replacing cuts at the last dot, so here the version goes and "so" stays, unlike in
  // gen_fileext, which reports "so" for the same name.
  EXPECT_EQ(take_string(gen_replaceext("libc.so.6", ".x")), "libc.so.x");
  EXPECT_EQ(take_string(gen_replaceext("libc.so.6", nullptr)), "libc.so");
  EXPECT_EQ(take_string(gen_replaceext("d.x/file", "o")), "d.x/file.o");
  // With no path the dot of the extension is dropped too, whereas gen_addext keeps it.
  EXPECT_EQ(take_string(gen_replaceext(nullptr, ".o")), "o");
  EXPECT_EQ(take_string(gen_replacebaseext("d/a.c", "o")), "a.o");
  EXPECT_EQ(take_string(gen_addext("a.c", ".o")), "a.c.o");
  EXPECT_EQ(take_string(gen_addext(nullptr, ".o")), ".o");
  EXPECT_TRUE(gen_samestem("x/a.c", "y\\a.o"));
  EXPECT_FALSE(gen_samestem("a.c", "A.c"));

  // The directory is normalised, then the source gives only its stem. Without a source the suffix
  // is left out as well, so "_1" is missing from "out\o". A directory that is just a root gets no
  // second separator.
  EXPECT_EQ(take_string(gen_makepath("out/./x", "src/a.c", "_1", ".o")), "out\\x\\a_1.o");
  EXPECT_EQ(take_string(gen_makepath(nullptr, "src/a.c", nullptr, nullptr)), "a");
  EXPECT_EQ(take_string(gen_makepath("out", nullptr, "_1", "o")), "out\\o");
  EXPECT_EQ(take_string(gen_makepath("\\", "a.c", nullptr, "o")), "\\a.o");

  EXPECT_EQ(take_string(gen_symfilename("a.out")), "a.sym");
  // The variable replaces the default extension "sym". It is cleared at the end because the
  // environment outlives this test within the process.
  gen_setenv("QUIRNSYM", "dbg");
  EXPECT_EQ(take_string(gen_symfilename("a.out")), "a.dbg");
  gen_setenv("QUIRNSYM", nullptr);
}

TEST(Path, RelativePathClimbsNoFurtherThanAllowed) {
  // The number limits the ".." steps, not the depth of the result. From C:/a/b/c to C:/a/x two
  // names must be left, so 2 succeeds and 1 gives null, while 0 still allows going down or staying
  // put. Names compare without case and as whole components, so C:/ab and C:/abc share only the
  // drive root. Different drives have no relative path.
  const struct {
    const char *from, *to;
    int most;
    const char* expected;
  } cases[] = {{"C:/a/b/c", "C:/a/x", 2, "..\\..\\x"},
               {"C:/a/b/c", "C:/a/x", 1, kNullText},
               {"c:\\A\\b", "C:/a/b/c", 0, "c"},
               {"C:/a/b", "C:/a/b", 0, "."},
               {"C:/a/b/", "C:/a/c", 5, "..\\c"},
               {"C:/a/b/c/d", "C:/a", 5, "..\\..\\.."},
               {"C:/ab", "C:/abc", 5, "..\\abc"},
               {"C:/x", "D:/y", 5, kNullText},
               {"/a", "/b", 5, kNullText},
               {"a/b", "a/c", 5, kNullText},
               {nullptr, "/a", 5, kNullText}};
  for (const auto& row : cases)
    EXPECT_EQ(take_string(gen_relpath(row.from, row.to, false, row.most)), row.expected) << text_or_null(row.from);

  // The flag admits paths without a drive, which gave null in the table.
  EXPECT_EQ(take_string(gen_relpath("a/b", "a/c", true, 5)), "..\\c");
}

TEST(Path, ContainmentEndsAtComponents) {
  // The last argument asks for exact case; separators match each other either way. The tail must
  // start at a component, which "ub/file.c" does not.
  EXPECT_TRUE(gen_pathendswith("C:\\dir\\sub\\file.c", "SUB/file.c", false));
  EXPECT_FALSE(gen_pathendswith("C:\\dir\\sub\\file.c", "SUB/file.c", true));
  EXPECT_FALSE(gen_pathendswith("C:\\dir\\sub\\file.c", "ub/file.c", false));
  // Leading ".." steps of the tail are ignored, leaving "file.c" to compare.
  EXPECT_TRUE(gen_pathendswith("file.c", "../../file.c", true));
  EXPECT_FALSE(gen_pathendswith("file.c", "sub/file.c", true));

  // Under accepts any depth and child exactly one level. A directory does not hold itself unless
  // it ends in a separator, as "C:/a/" does. The empty directory has "b" as a child but not under
  // it, so child does not imply under.
  const struct {
    const char *dir, *path;
    bool under, child;
  } cases[] = {{"C:/a", "c:/A/b", true, true},  {"C:/a", "C:/a/b/c", true, false}, {"C:/a", "C:/ab", false, false},
               {"C:/a", "C:/a", false, false},  {"C:/a/", "C:/a/", true, true},    {"", "b", false, true},
               {"C:/a/b", "C:/a", false, false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.dir) + " holds " + row.path);
    EXPECT_EQ(gen_isunderpath(row.dir, row.path), row.under);
    EXPECT_EQ(gen_ischildpath(row.dir, row.path), row.child);
  }

  EXPECT_TRUE(gen_samedir("C:/x/a.c", "c:/X/b.h"));
  EXPECT_FALSE(gen_samedir("C:/x/a", "C:/y/a"));
  // Only the parents are compared: C:/ for the first and C:/x for the second.
  EXPECT_FALSE(gen_samedir("C:/x", "C:/x/a"));
}

TEST(Path, FullPathIsTheSystemsUnlessThatIsTooLong) {
  const WorkingDirectory here;
  EXPECT_EQ(take_string(gen_fullpath("a/../b")), here.path("b"));
  // The name alone is short enough to pass, but with the working directory in front it grows too
  // long, and the argument comes back unchanged instead of null.
  const std::string long_name(1020, 'n');
  EXPECT_EQ(take_string(gen_fullpath(long_name.c_str())), long_name);
}

}  // namespace
