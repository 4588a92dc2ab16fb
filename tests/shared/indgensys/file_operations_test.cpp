/*
 * Runs the file operations on real files: queries, modes, times, creation, removal, moves, copies
 * and comparisons. The names are mostly relative, so they depend on the working directory that the
 * fixture sets up. Certain rules recur: a read-only file can be replaced or removed, a replacement
 * that fails leaves the old file as it was, and some calls must leave `errno` untouched. Functions
 * of one family share a signature and are run through the same checks in a loop.
 */
#include "shared/indgensys/file_operations.h"

#include <cerrno>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "shared/fileio/file64.h"
#include "shared/indgensys/directory.h"
#include "shared/indgensys/file_identity.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/file_replacement.h"
#include "tests/support/captured_messages.h"
#include "tests/support/file_fixtures.h"

namespace {

// Far enough in the past that a file touched during the test counts as newer.
constexpr int64_t kLongAgo = 1000000000;

bool is_writable(const char* path) { return (gen_getfilemode(path, nullptr) & 0200) != 0; }

class Files : public testing::Test {
 protected:
  // The assertion returns from this helper only; the calling test goes on after a failure.
  void writeReadOnly(const char* name, const std::string& contents) {
    here.write(name, contents);
    gen_makereadonly(name, 0);
    ASSERT_FALSE(is_writable(name));
  }

  WorkingDirectory here;
};

TEST_F(Files, TestsTellDirectoriesFilesAndNothingApart) {
  here.write("d/tool.exe", "");
  here.makeDirectory("d/folder.exe");
  // A missing path gives 0 just like a file; -1 is kept for the empty path.
  for (const auto& [path, answer] : {std::pair{"d", 1}, {"d\\", 1}, {"/", 1}, {"d/tool.exe", 0}, {"x", 0}, {"", -1}})
    EXPECT_EQ(gen_isdir(path), answer) << path;
  // The extension is added by the function: `d/tool` is found as `d/tool.exe`. The answer for
  // `d/folder` is 0 because `folder.exe` is a directory.
  for (const auto& [path, answer] : {std::pair{"d/tool", 1}, {"d/folder", 0}, {"d/tool.com", -1}, {"", -1}})
    EXPECT_EQ(gen_exeexists(path), answer) << path;

  // A failed lookup would normally set `errno`. The planted value shows that asking whether a file
  // exists leaves it alone.
  errno = EDOM;
  EXPECT_TRUE(gen_exists("d"));
  EXPECT_FALSE(gen_exists("missing"));
  EXPECT_EQ(errno, EDOM);
}

TEST_F(Files, ModifiersSwitchTheWriteBitAndReturnTheOldMode) {
  writeReadOnly("f", "");
  const uint32_t read_only = gen_getfilemode("f", nullptr);
  for (const auto make_writable : {gen_makewritable, gen_makegroupwritable, gen_makeownerwritable}) {
    EXPECT_EQ(make_writable("f", 0), read_only);
    EXPECT_TRUE(is_writable("f"));
    // Mode 0400 has no write bit, so the file is read-only again and the next function in the loop
    // starts from the same old mode.
    gen_makereadable("f", 0400);
    gen_makeexecutable("f");
    EXPECT_FALSE(is_writable("f"));
  }

  uint32_t mode = 0;
  // For a missing file the result is 0, but the output still receives a usable default mode.
  EXPECT_EQ(gen_getfilemode("missing", &mode), 0U);
  EXPECT_EQ(mode, 0664U);
  here.write("g", "");
  EXPECT_EQ(gen_copyfilemode("g", "missing"), 0U);
  EXPECT_TRUE(is_writable("g"));
}

TEST_F(Files, TimesCanBeSetCopiedAndCompared) {
  EXPECT_EQ(gen_touch("old"), 0);
  EXPECT_EQ(gen_touch("new"), 0);
  EXPECT_EQ(gen_setfiletimes("old", kLongAgo, kLongAgo, false), 0);
  EXPECT_EQ(gen_isnewer("new", "old"), 1);
  EXPECT_EQ(gen_isnewer("old", "new"), 0);
  // A missing second file counts as older than the first; a missing first file is an error.
  EXPECT_EQ(gen_isnewer("old", "missing"), 1);
  EXPECT_EQ(gen_isnewer("missing", "old"), -1);

  EXPECT_EQ(gen_copyfiletimes("old", "new"), 0);
  // The comparison is strict. Newer than `kLongAgo - 1` but not than `kLongAgo` means that the
  // copied time is exactly `kLongAgo`.
  EXPECT_EQ(gen_isnewerthan("new", kLongAgo - 1), 1);
  EXPECT_EQ(gen_isnewerthan("new", kLongAgo), 0);
  errno = EDOM;
  EXPECT_EQ(gen_copyfiletimes("missing", "new"), -1);
  EXPECT_EQ(errno, EDOM);
}

TEST_F(Files, TouchingKeepsContentsAndMode) {
  gen_setfiletimes(here.write("f", "kept").c_str(), kLongAgo, kLongAgo, false);
  // Made read-only after its time was set back, so the touch has to change the time of a file it
  // may not write to.
  gen_makereadonly("f", 0);
  EXPECT_EQ(gen_touch("f"), 0);
  EXPECT_EQ(gen_isnewerthan("f", kLongAgo), 1);
  EXPECT_EQ(here.read("f"), "kept");
  EXPECT_FALSE(is_writable("f"));
  EXPECT_EQ(gen_touch("missing/f"), -1);
  EXPECT_EQ(gen_removefile("f"), 0);
}

TEST_F(Files, DirectoriesAreCreatedUnlessAFileIsInTheWay) {
  here.write("file", "");
  EXPECT_EQ(gen_mkdir("a/b", 0777), -1);
  EXPECT_EQ(gen_mkdirp("a/b/c/", 0777), 0);
  EXPECT_TRUE(gen_mkdirs(here.path("x/y").c_str(), 0777));
  EXPECT_TRUE(here.exists("a/b/c") && here.exists("x/y"));

  // An existing directory satisfies `gen_mkdir`, while `gen_rawmkdir` reports it as a failure. A
  // file of that name fails for both `gen_mkdir` and `gen_mkdirp`.
  EXPECT_EQ(gen_mkdir("a/", 0777), 0);
  EXPECT_EQ(gen_rawmkdir("a", 0777), -1);
  EXPECT_EQ(gen_mkdir("file", 0777), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(gen_mkdirp("file/x/y", 0777), -1);
  EXPECT_FALSE(gen_mkdirs("file/x", 0777));
}

TEST_F(Files, ATreeGoesWithItsReadOnlyFiles) {
  writeReadOnly("tree/CVS/deep/f", "");
  writeReadOnly("tree/g", "");
  EXPECT_EQ(gen_removefile("tree"), -1);
  EXPECT_EQ(errno, EISDIR);
  // Clearing empties the directory but keeps it, which is why `gen_rmtree` still succeeds once
  // afterwards.
  EXPECT_EQ(gen_cleardir("tree"), 0);
  EXPECT_TRUE(gen_isemptydir("tree"));
  EXPECT_EQ(gen_rmtree("tree"), 0);
  EXPECT_EQ(gen_rmtree("tree"), -1);
}

TEST_F(Files, AnEmptyPathRemovesNothing) {
  // This file lies in the current directory, which is where an empty path would lead if it were
  // joined with a file name.
  here.write("precious", "");
  for (const char* path : std::initializer_list<const char*>{"", nullptr}) {
    gen_cleardir(path);
    gen_removefiles(path);
    EXPECT_EQ(gen_rmtree(path), -1);
  }
  EXPECT_TRUE(here.exists("precious"));
}

TEST_F(Files, BulkOperationsTouchOnlyTheChosenFiles) {
  // Every file contains its own original name, so its contents tell later where it came from.
  for (const char* name : {"d/a.o", "d/b.c", "d/c.h", "d/e.h", "d/sub.o/f.o"}) here.write(name, name);
  here.makeDirectory("to");
  gen_removefilesbyext("d", "o");
  gen_movefiles("d", "to", "c");
  // Keeps `d/c.h`, which is named with a backslash. The exception written with a forward slash
  // does not match, so `d/e.h` is removed.
  gen_removefilesexcept("d", nullptr, "d\\c.h", "d/e.h");
  EXPECT_EQ(here.read("to/b.c"), "d/b.c");
  for (const char* name : {"d/a.o", "d/b.c", "d/e.h", "to/a.o", "to/e.h"}) EXPECT_FALSE(here.exists(name)) << name;

  // The star moves every file but no directory, so `sub.o` stays behind with its contents.
  gen_movefiles("d", "to", "*");
  EXPECT_TRUE(here.exists("to/c.h") && here.exists("d/sub.o/f.o"));
  gen_removefiles("to");
  EXPECT_TRUE(gen_isemptydir("to"));
}

TEST_F(Files, AMoveReplacesItsTargetOnlyWhenItSucceeds) {
  here.makeDirectory("d");
  for (const auto move : {gen_rename, gen_movefile, gen_movefile_transacted}) {
    writeReadOnly("to", "old");
    EXPECT_EQ(move("from", "to"), -1);
    EXPECT_EQ(errno, ENOENT);
    // Only the contents are checked here, not the result: a move onto itself must not lose the
    // file.
    move("to", "./to");
    EXPECT_EQ(here.read("to"), "old");

    // Created once and still needed at the end of the round, so the two failing moves in between
    // must not use it up.
    here.write("from", "new");
    EXPECT_EQ(move("from", "d"), -1);
    EXPECT_EQ(move("d", "to"), -1);
    EXPECT_EQ(move("from", "to"), 0);
    EXPECT_EQ(here.read("to"), "new");
    EXPECT_FALSE(here.exists("from"));
  }
}

// A move between volumes is a copy, which may fail half-way and leave the start of the new file in the old one's place.
TEST_F(Files, AReplacementThatFailsAfterLeavingAFileLeavesTheOldOneInPlace) {
  here.write("to", "old");
  // Acts as a move that fails half-way. Its `errno` must survive the work of putting the old file
  // back.
  const auto leave_a_part = [&] {
    here.write("to", "the start of a new");
    errno = ENOSPC;
    return -1;
  };
  EXPECT_EQ(replace_keeping_until_done("to", leave_a_part), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(here.read("to"), "old");
  // The listing counts "." and ".." as well, so 3 means that `to` is alone and no saved copy is
  // left beside it.
  EXPECT_EQ(gen_listdir(".", nullptr), 3);
}

TEST_F(Files, ACopyIsExactAndNeverEmptiesItsSource) {
  const std::string bytes = awkward_bytes();
  here.write("from", bytes);
  for (const auto copy : {gen_copyfile, gen_copyfile_keepmode, gen_copyfile_retry}) {
    // The old target is longer than the source, so a copy that did not cut it would leave the end
    // of the old contents.
    here.write("to", bytes + "longer");
    EXPECT_EQ(copy("missing", "to"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(copy("from", "to"), 0);
    EXPECT_TRUE(here.read("to") == bytes);

    // The same file under its absolute path. Opening it for writing would empty the source before
    // it was read.
    EXPECT_EQ(copy("from", here.path("from").c_str()), -1);
    EXPECT_EQ(copy("from", "missing/to"), -1);
    EXPECT_TRUE(here.read("from") == bytes);
  }
}

TEST_F(Files, ACopyOntoAnotherNameOfItsSourceIsRefused) {
  // Two unrelated names for one file: comparing paths cannot reveal this, only the identity of the
  // file can.
  std::filesystem::create_hard_link(here.write("from", "precious"), "link");
  EXPECT_EQ(gen_copyfile("from", "link"), -1);
  EXPECT_EQ(here.read("from"), "precious");
}

TEST_F(Files, ACopyTakesTheModeOnRequest) {
  writeReadOnly("from", "new");
  writeReadOnly("replaced", "old");
  EXPECT_EQ(gen_copyfile("from", "plain"), 0);
  EXPECT_EQ(gen_copyfile_mode("from", "same"), 0);
  // The target takes over the read-only mode of the source, although its own write protection had
  // to be overcome first.
  EXPECT_EQ(gen_copyfile_retry("from", "replaced"), 0);
  EXPECT_TRUE(is_writable("plain"));
  EXPECT_FALSE(is_writable("same") || is_writable("replaced"));
  EXPECT_EQ(here.read("replaced"), "new");
  gen_removefiles(".");
}

TEST_F(Files, ComparingReadsEveryByteUntranslated) {
  const std::string bytes = awkward_bytes();
  here.write("a", bytes + "1");
  EXPECT_EQ(gen_comparefiles("a", here.write("b", bytes + "1").c_str()), 0);
  // The files differ in their last byte only, and in the next case in their length only, so
  // neither a partial read nor a comparison of the common part would do.
  EXPECT_EQ(gen_comparefiles("a", here.write("b", bytes + "2").c_str()), 1);
  EXPECT_EQ(gen_comparefiles("a", here.write("b", bytes + "11").c_str()), 1);
  EXPECT_EQ(gen_comparefiles(here.write("a", "").c_str(), here.write("b", "").c_str()), 0);

  CapturedMessages messages;
  EXPECT_EQ(gen_comparefiles("a", "missing"), -1);
  EXPECT_EQ(messages.take(), "error: Could not open file: missing\n");
}

TEST_F(Files, SamenessGoesByTheFullPath) {
  // None of these files exists: the answer comes from the normalized paths alone, without regard
  // to letter case or a trailing separator.
  EXPECT_TRUE(gen_samefile("Dir/x/../File", (here.path("dir/file") + "\\").c_str()));
  EXPECT_FALSE(gen_samefile("dir/file", "file"));
  EXPECT_TRUE(gen_samefile(nullptr, nullptr));
  EXPECT_FALSE(gen_samefile("a", nullptr));
  EXPECT_TRUE(gen_samefile_quick("a/", "./A"));
  // The quick form does less normalizing and does not see through a final "." component.
  EXPECT_FALSE(gen_samefile_quick("a/.", "a"));

  // Duplicated because `gen_pathkey` is called again below and its result is not the caller's to
  // keep or free.
  const GenPtr<PathKey> key(gen_pathkey_dup(gen_pathkey("a")));
  EXPECT_TRUE(gen_pathkey_equal(key.get(), gen_pathkey("x/../a")));
  EXPECT_FALSE(gen_pathkey_equal(key.get(), gen_pathkey("b")));
  EXPECT_FALSE(gen_pathkey_equal(nullptr, gen_pathkey(nullptr)));
}

TEST_F(Files, TruncatingCutsOrExtends) {
  here.write("f", "abcdef");
  EXPECT_EQ(gen_truncate("f", 2), 0);
  EXPECT_EQ(gen_truncate("f", 3), 0);
  // Growing the file again adds a zero byte; the "c" that was cut off does not return.
  EXPECT_EQ(here.read("f"), std::string("ab\0", 3));
  EXPECT_EQ(gen_truncate("missing", 0), -1);
}

}  // namespace
