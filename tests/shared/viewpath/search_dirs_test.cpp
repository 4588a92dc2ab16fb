#include "shared/viewpath/search_dirs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shared/viewpath/two_nodes.h"
#include "tests/support/child_process.h"

namespace {

using Texts = std::vector<std::string>;
using Indexes = std::vector<int32_t>;

Texts listed() {
  char** directories = nullptr;
  const int count = gen_searchdirs_get(&directories, nullptr);
  EXPECT_TRUE(count == 0 || directories[count] == nullptr);
  return {directories, directories + count};
}

Indexes add_with_map(const std::string& text) {
  int32_t* map = nullptr;
  int count = 0;
  gen_searchdirs_add(text.c_str(), false, true, &map, &count);
  const GenBlock<int32_t> owner(map);
  return {map, map + count};
}

// "<index>:<relative path>"
std::string look_up(const std::string& path) {
  int index = 99;
  const std::string relative = take_string(gen_searchdirs_lookup(path.c_str(), &index));
  return std::to_string(index) + ":" + relative;
}

TEST(SearchDirs, StrippingMatchesWholeComponentsAndFoldsOnlyLettersOfDrivePaths) {
  const struct {
    const char *directory, *path;
    std::string expected;
  } cases[] = {{"C:\\a", "c:\\A\\x\\y", "x\\y"},  {"C:\\a", "C:\\a", "."},
               {"C:\\a\\", "C:\\a//", "."},       {"C:\\", "C:\\x", "x"},
               {"C:\\a", "C:\\ab", kNullText},    {"C:\\a\\", "C:\\ab", kNullText},
               {"C:\\a b", "C:\\a", kNullText},   {"C:\\a", "C:|a\\x", kNullText},
               {"/usr/a", "/usr/A/x", kNullText}, {"c:", "C:/x", "x"},
               {nullptr, "x", kNullText}};
  for (const auto& row : cases) EXPECT_EQ(take_string(gen_dirstrip(row.directory, row.path)), row.expected) << row.path;
}

TEST_IN_CHILD(SearchDirs, ItemsLoseTrailingSeparatorsExceptAtARoot) {
  EXPECT_EQ(gen_searchdirs_add("C:\\a\\;;c:/b/,D:\\\\;//", true, false, nullptr, nullptr), 4);
  EXPECT_EQ(listed(), (Texts{"C:\\a", "C:\\b", "D:\\", "\\"}));
  EXPECT_EQ(look_up("C:\\B\\x"), "1:x");
  EXPECT_EQ(look_up("c:/b/x"), "1:x");
  EXPECT_EQ(look_up("E:\\x"), "-1:<null>");
}

TEST_IN_CHILD(SearchDirs, TheMapTellsWhatBecameOfEachItem) {
  EXPECT_EQ(add_with_map("x;y;x"), (Indexes{-1, -1, 0}));
  EXPECT_EQ(add_with_map(""), Indexes{});
  EXPECT_EQ(add_with_map("Y,;z"), (Indexes{1, -2, -1}));
  EXPECT_EQ(listed(), (Texts{"x", "Y", "z"}));

  std::string repeats;
  for (int i = 0; i < 200; ++i) repeats += "z;";
  EXPECT_EQ(add_with_map(repeats + "last"), Indexes(128, 2));
  EXPECT_EQ(listed().back(), "last");
}

TEST_IN_CHILD(SearchDirs, OneTextAddsAtMost128Directories) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::to_string(i) + ";";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gen_searchdirs_add(text.c_str(), false, true, nullptr, nullptr), 128);
  EXPECT_EQ(listed().size(), 384U);
  EXPECT_EQ(gen_searchdirs_add("only", false, false, nullptr, nullptr), 1);
  EXPECT_EQ(listed(), Texts{"only"});
}

TEST_IN_CHILD(SearchDirs, RelativePathsAreResolvedUntilAnItemWasNot) {
  const WorkingDirectory here;
  EXPECT_EQ(gen_searchdirs_set("a;b", true), 2);
  EXPECT_EQ(look_up("b/x"), "1:x");

  gen_searchdirs_add("c", false, true, nullptr, nullptr);
  EXPECT_EQ(look_up("c/x"), "2:x");
  gen_searchdirs_set("a;b", true);
  EXPECT_EQ(look_up("b/x"), "-1:<null>");

  char **directories = nullptr, **alternates = nullptr;
  bool unresolved = true;
  ASSERT_EQ(gen_dirlist_parse("b", true, &directories, &alternates, &unresolved, true, 0, nullptr, nullptr, nullptr),
            1);
  EXPECT_FALSE(unresolved);
  EXPECT_EQ(take_string(gen_dirlist_lookup("b/x", nullptr, directories, alternates, 1, 0)), "x");
  EXPECT_EQ(gen_dirlist_lookup("b/x", nullptr, directories, alternates, 1, -1), nullptr);
  gen_freestrvec_n(directories, 1);
  gen_freestrvec_n(alternates, 1);
}

TEST(SearchDirs, ACallersListCanBeFilledAgainAfterAnEmptyText) {
  char **directories = nullptr, **alternates = nullptr;
  int capacity = 0;
  const auto parse = [&](const char* text, int start) {
    return gen_dirlist_parse(text, false, &directories, &alternates, nullptr, false, start, &capacity, nullptr,
                             nullptr);
  };
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(parse("c", parse("a;b", 0)), 3);
    EXPECT_EQ(Texts(directories, directories + 3), (Texts{"a", "b", "c"}));
    EXPECT_EQ(capacity, 138);
    gen_freestrvec_n(directories, 3);
    gen_freestrvec_n(alternates, 3);
    EXPECT_EQ(parse("", 0), 0);
  }
}

TEST_IN_CHILD(SearchDirs, TheViewpathCanTakeOver) {
  const TwoNodes tree(kViewpathFast);
  EXPECT_EQ(look_up("sub"), "-1:<null>");
  EXPECT_EQ(*gen_searchdirs_viewpath(), 1);
  EXPECT_EQ(look_up("sub"), "0:sub");
  EXPECT_EQ(look_up("."), "0:.");
}

}  // namespace
