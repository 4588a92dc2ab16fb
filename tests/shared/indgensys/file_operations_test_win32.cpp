/*
 * Covers what is particular to Windows: drives, files held open by someone else, moves between
 * volumes, short names, the read-only attribute and text mode. `hold` plays the other program, and
 * its sharing flags decide what the tested call may still do. After a failure the tests look at
 * the target, the attributes or the number of entries, since an operation must not leave a
 * half-finished state.
 */
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgen/path.h"
#include "shared/indgen/text_file.h"
#include "shared/indgensys/directory.h"
#include "shared/indgensys/file_identity.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/file_operations.h"
#include "shared/indgensys/temp_names.h"
#include "shared/owners/handle.h"
#include "shared/owners/scope_exit.h"
#include "shared/owners/stream.h"
#include "tests/support/file_fixtures.h"

namespace {

// Keeps an existing file open until the handle is reset or goes out of scope. With a sharing of 0
// nobody else can open it; without `FILE_SHARE_DELETE` it can be neither renamed nor deleted.
Handle hold(const char* path, DWORD sharing) {
  return Handle(CreateFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(WindowsFiles, DrivesAreDirectoriesAndLetterCaseDoesNotMatter) {
  EXPECT_EQ(gen_isdir("C:"), 1);
  EXPECT_EQ(gen_isdir("C:\\"), 1);
  EXPECT_EQ(take_string(gen_fullpath("c:/a/../b")), "C:\\b");
  EXPECT_TRUE(gen_samefile("C:\\Dir\\File", "c:\\dir\\file\\"));
  // The key's value is fixed here, so a change in the way keys are computed will show.
  EXPECT_EQ(*gen_pathkey("c:\\0123456789abcdef"), (PathKey{0x1D90F83B, 0x8D8D46FF, 0x1189EC9B}));
}

TEST(WindowsFiles, ASourceInUseIsCopiedOrElseLeavesTheTargetAlone) {
  const WorkingDirectory here;
  here.write("from", "new");
  here.write("to", "old");
  {
    // Neither renaming nor reading is possible now, so the move cannot fall back on a copy.
    const Handle locked = hold("from", 0);
    EXPECT_EQ(gen_rename("from", "to"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(gen_movefile("from", "to"), -1);
    EXPECT_EQ(here.read("to"), "old");
  }
  // Reading is allowed but renaming is not. The move succeeds by copying; what becomes of the
  // source is not checked.
  const Handle shared = hold("from", FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_EQ(gen_movefile("from", "to"), 0);
  EXPECT_EQ(here.read("to"), "new");
}

TEST(WindowsFiles, ATargetInUseIsReplacedOrElseKept) {
  const WorkingDirectory here;
  for (const auto replace : {gen_rename, gen_copyfile_retry}) {
    here.write("from", "new");
    here.write("to", "old");
    {
      // Others may read the target but not delete or replace it.
      const Handle locked = hold("to", FILE_SHARE_READ);
      EXPECT_EQ(replace("from", "to"), -1);
      EXPECT_EQ(here.read("from"), "new");
    }
    EXPECT_EQ(here.read("to"), "old");

    {
      // With deletion shared, the target can be replaced even while this handle is open.
      const Handle deletable = hold("to", FILE_SHARE_READ | FILE_SHARE_DELETE);
      EXPECT_EQ(replace("from", "to"), 0);
    }
    EXPECT_EQ(here.read("to"), "new");
    // A copy leaves its source and a rename does not, so the result is ignored. What remains is
    // ".", ".." and `to`.
    gen_removefile("from");
    EXPECT_EQ(gen_listdir(".", nullptr), 3);
  }
}

// Wine's Z:\dev\shm is another volume, where a rename copies the file and then removes it. A read-only file is copied
// but stays, so the rename fails after leaving a file at its target, which must be as it was before.
TEST(WindowsFiles, AMoveBetweenVolumesThatFailsLeavesItsTargetAsItWas) {
  const WorkingDirectory here;
  const std::string from = "Z:\\dev\\shm\\move_source_" + std::to_string(GetCurrentProcessId());
  // The temporary stream closes the file at the end of this statement, before its mode is changed.
  ASSERT_EQ(std::fputs("new", Stream(std::fopen(from.c_str(), "wb")).get()), 0);
  // The file lies outside the working directory and has to be removed separately, even if the test
  // ends early.
  const ScopeExit remove_from([&] { gen_removefile(from.c_str()); });
  gen_makereadonly(from.c_str(), 0);

  for (const bool held_a_file : {false, true}) {
    if (held_a_file) here.write("to", "twelve bytes");
    EXPECT_EQ(gen_rename(from.c_str(), "to"), -1) << held_a_file;
    EXPECT_EQ(errno, EACCES) << held_a_file;
    EXPECT_EQ(here.exists("to"), held_a_file) << held_a_file;
    // With "." and ".." counted, 2 entries mean an empty directory and 3 mean `to` alone.
    EXPECT_EQ(gen_listdir(".", nullptr), held_a_file ? 3 : 2) << held_a_file;
  }
  EXPECT_EQ(here.read("to"), "twelve bytes");
  // Where the rename gives up, the move succeeds and also removes the read-only source.
  EXPECT_EQ(gen_movefile(from.c_str(), "to"), 0);
  EXPECT_EQ(here.read("to"), "new");
  EXPECT_EQ(gen_exists(from.c_str()), 0);
}

TEST(WindowsFiles, AFileIsNotCopiedOntoItsShortName) {
  const WorkingDirectory here;
  const char* name = "a rather long name.text";
  here.write(name, "precious");
  char short_name[MAX_PATH] = {};
  // The short name is a different text for the same file, so comparing the two paths as written
  // would not reveal it.
  ASSERT_NE(GetShortPathNameA(name, short_name, MAX_PATH), 0U);
  EXPECT_EQ(gen_copyfile(name, short_name), -1);
  EXPECT_EQ(here.read(name), "precious");
}

TEST(WindowsFiles, AFileThatCannotBeRemovedStaysReadOnly) {
  const WorkingDirectory here;
  gen_makereadonly(here.write("f", "").c_str(), 0);
  Handle held = hold("f", FILE_SHARE_READ);
  // Windows does not delete a read-only file, so the attribute has to be cleared first. The open
  // handle then prevents the deletion, and the attribute must be put back.
  EXPECT_EQ(gen_removefile("f"), -1);
  EXPECT_TRUE(GetFileAttributesA("f") & FILE_ATTRIBUTE_READONLY);
  held.reset();
  EXPECT_EQ(gen_removefile("f"), 0);
}

TEST(WindowsFiles, TheTextFormsTranslateLineEnds) {
  const WorkingDirectory here;
  EXPECT_EQ(gen_fappendf("f", "a\nb\n"), 0);
  EXPECT_EQ(here.read("f"), "a\r\nb\r\n");
  EXPECT_EQ(take_string(gen_readfile_text("f")), "a\nb\n");
  // The output is opened in binary mode, so the bytes arrive as `gen_catfile_text` passes them on,
  // with "\r\n" already turned into "\n".
  EXPECT_EQ(gen_catfile_text("f", Stream(std::fopen("out", "wb")).get()), 0);
  EXPECT_EQ(here.read("out"), "a\nb\n");
}

TEST(WindowsFiles, ATemplateBecomesANewFileOrIsRestored) {
  const WorkingDirectory here;
  // Arrays rather than literals, because the functions write the chosen name into them. The first
  // two are equal, so the second call has to find another name than the first.
  char first[] = "tXXXXXX", second[] = "tXXXXXX", impossible[] = "missing\\tXXXXXX", no_template[] = "t";
  EXPECT_EQ(std::fputs("1", Stream(gen_fmkstemp(first, "w")).get()), 0);
  EXPECT_EQ(std::fputs("2", Stream(gen_fmkstemp(second, "w")).get()), 0);
  EXPECT_EQ(here.read(first) + here.read(second), "12");

  EXPECT_EQ(gen_mkstemp(impossible), -1);
  // After a failure the placeholder is back in place, and the caller can use the template again.
  EXPECT_STREQ(impossible, "missing\\tXXXXXX");
  EXPECT_EQ(gen_fmkstemp(no_template, "w"), nullptr);
}

}  // namespace
