#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgensys/current_directory.h"
#include "shared/libcxxutil/ut_system/ut_dir_changer.h"
#include "tests/support/file_fixtures.h"

namespace {

bool is_current(const std::string& directory) {
  return std::filesystem::equivalent(std::filesystem::current_path(), directory);
}

TEST(DirChanger, EntersOnlyWhatExistsOrMayBeCreatedAndComesBack) {
  const WorkingDirectory scratch;
  {
    UTDirChanger changer("a/b", false);
    EXPECT_TRUE(changer.failed());
    EXPECT_TRUE(is_current(scratch.path()));
    changer.change("a/b", true);
    changer.change(nullptr, true);
    EXPECT_FALSE(changer.failed());
    EXPECT_TRUE(is_current(scratch.path("a/b")));
  }
  EXPECT_TRUE(is_current(scratch.path()));
}

TEST(DirChanger, ComesBackToWhereTheHostWentBehindTheCache) {
  const WorkingDirectory scratch;
  gen_getcwd();
  std::filesystem::current_path(scratch.makeDirectory("host"));
  { const UTDirChanger changer(scratch.makeDirectory("plugin").c_str(), false); }
  EXPECT_TRUE(is_current(scratch.path("host")));
}

}  // namespace
