/*
 * Walks, lists and searches a small directory tree that the fixture builds anew for each test. A
 * walk is opened, given its filters and then read until null. Names are gathered in sets, so the
 * order in which entries arrive does not matter.
 */
#include "shared/indgensys/directory.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "shared/fileio/flags.h"
#include "shared/indgen/text_file.h"
#include "tests/support/file_fixtures.h"

namespace {

using Names = std::set<std::string>;

class Directory : public testing::Test {
 protected:
  // The name `x` occurs twice on purpose: `d/sub/deep/x` is a file and `d/x` an empty directory.
  Directory() {
    for (const char* file : {"d/a.c", "d/b.h", "d/sub/deep/x", "d/CVS/Root"}) here.write(file, "");
    here.makeDirectory("d/x");
  }

  WorkingDirectory here;
};

// The extension restricts files only: with "h", the directories `sub`, `CVS` and `x` still come
// through. It may be given with or without its dot and in either case, as ".C" finds `a.c`.
TEST_F(Directory, FiltersChooseTheEntries) {
  const struct {
    bool dirs_only, files_only, skip_dots, skip_version_control;
    const char* extension;
    Names expected;
  } cases[] = {{false, false, false, false, nullptr, {".", "..", "a.c", "b.h", "sub", "CVS", "x"}},
               {false, false, true, true, nullptr, {"a.c", "b.h", "sub", "x"}},
               {false, false, true, false, "h", {"b.h", "sub", "CVS", "x"}},
               {false, true, false, false, ".C", {"a.c"}},
               {true, false, true, false, nullptr, {"sub", "CVS", "x"}}};
  for (const auto& row : cases) {
    DirectoryWalk walk("d");
    gen_setdirfilter(&walk, row.dirs_only, row.extension);
    gen_setdiroptions(&walk, row.files_only, row.skip_dots, row.skip_version_control);
    Names names;
    while (const char* name = gen_readdir(&walk)) names.insert(name);
    EXPECT_EQ(names, row.expected);
  }
}

TEST_F(Directory, AnEntryComesWithItsPathAndKind) {
  DirectoryWalk walk("d/sub/");
  EXPECT_STREQ(gen_readdir(&walk), "deep");
  EXPECT_STREQ(walk.path, "d\\sub\\deep");
  EXPECT_TRUE(walk.is_directory);
  EXPECT_EQ(gen_readdir(&walk), nullptr);
  // Reading past the end is allowed and gives null again.
  EXPECT_EQ(gen_readdir(&walk), nullptr);
}

TEST_F(Directory, OnlyADirectoryCanBeWalked) {
  for (const char* path : std::initializer_list<const char*>{"", nullptr, "d/a.c", "missing"}) {
    gen_dir walk;
    EXPECT_FALSE(gen_opendir(&walk, path));
    // A failed opening must still leave the walk in a state that can be read, as one without
    // entries.
    EXPECT_EQ(gen_readdir(&walk), nullptr);
    EXPECT_FALSE(gen_isemptydir(path));
    EXPECT_EQ(gen_listdir(path, nullptr), 0);
  }
  EXPECT_TRUE(gen_isemptydir("d/x"));
  EXPECT_FALSE(gen_isemptydir("d/sub"));
}

TEST_F(Directory, AListingHoldsEveryPathAndATerminator) {
  Names expected = {"d\\x", "d"};
  for (int i = 0; i < 30; ++i) {
    here.write("d/x/" + std::to_string(i), "");
    expected.insert("d\\x\\" + std::to_string(i));
  }
  char** paths = nullptr;
  // The 30 files and the entries "." and "..", which come out as `d\x` and `d`, make 32. The
  // terminator is not counted, so the array has 33 elements.
  ASSERT_EQ(gen_listdir("d/x", &paths), 32);
  EXPECT_EQ(Names(paths, paths + 32), expected);
  EXPECT_EQ(paths[32], nullptr);
  gen_freestrvec_n(paths, 32);
}

TEST_F(Directory, FindingAFilePassesOverDirectoriesOfItsName) {
  EXPECT_EQ(take_string(gen_findfile("d", "a.c", kAccessRead, false)), "d\\a.c");
  EXPECT_EQ(take_string(gen_findfile("d", "x", kAccessExists, true)), "d\\sub\\deep\\x");
  EXPECT_EQ(gen_findfile("d", "x", kAccessExists, false), nullptr);
  // The name is compared with single entries, so one with a directory part finds nothing even in a
  // recursive search.
  EXPECT_EQ(gen_findfile("d", "deep/x", kAccessExists, true), nullptr);
}

}  // namespace
