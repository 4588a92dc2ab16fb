#include "shared/indgensys/argument_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/indgensys/environment.h"
#include "shared/indgensys/temp_names.h"
#include "shared/owners/gen_ptr.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

using Words = std::vector<std::string>;

std::vector<char*> argv_of(Words& words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

Words expanded(Words words) {
  // The inserted texts are never freed, so the vectors are kept too, or the leak checker would object.
  static auto& kept = *new std::vector<char**>;
  std::vector<char*> argv = argv_of(words);
  int count = 0;
  char** result = kept.emplace_back(gen_expandatfiles(argv.data(), static_cast<int>(words.size()), &count));
  EXPECT_EQ(result[count], nullptr);
  return {result, result + count};
}

TEST(ArgumentFile, LinesTakeThePlaceOfTheFileAndAreNotExpandedAgain) {
  const ScratchDirectory scratch;
  const std::string inner = "@@" + scratch.write("inner", "z");
  const std::string outer = "@@" + scratch.write("outer", "x\r\n\n \t\n  y y \r" + inner + "\n");
  const std::string empty = "@@" + scratch.write("empty", "");
  const std::string missing = "@@" + scratch.path("missing");

  EXPECT_EQ(expanded({inner, outer, empty, inner, missing, "end"}),
            (Words{inner, "x", "y y ", inner, "z", missing, "end"}));
  EXPECT_TRUE(scratch.exists("outer"));
}

TEST(ArgumentFile, TheRemovalMarkerCountsWhereverItStands) {
  const ScratchDirectory scratch;
  const std::string marker = "-remove_atatfile";
  const std::string first = "@@" + scratch.write("first", marker + "\na\n" + marker + "\n");
  const std::string second = "@@" + scratch.write("second", "b\n");

  EXPECT_EQ(expanded({"p", marker, first, second, marker}), (Words{"p", "a", "b"}));
  EXPECT_FALSE(scratch.exists("first"));
  EXPECT_TRUE(scratch.exists("second"));
}

TEST_IN_CHILD(ArgumentFile, ALongVectorSurvivesTheTripThroughAFile) {
  const ScratchDirectory scratch;
  // The file's path then needs more than 256 bytes, and just fits the 260 that Windows allows.
  constexpr size_t kDirectoryLength = 242;
  const std::string directory = scratch.makeDirectory(std::string(kDirectoryLength - scratch.path().size() - 1, 't'));
  gen_setenv("TMP", directory.c_str());
  Words words{"a b", "%s"};
  std::vector<char*> argv = argv_of(words);
  EXPECT_EQ(gen_writeatfile(argv.data(), 8), nullptr);
  EXPECT_EQ(argv, argv_of(words));

  const GenString replacement(gen_writeatfile(argv.data(), 7));
  ASSERT_EQ(argv[0], replacement.get());
  EXPECT_EQ(argv[1], nullptr);
  EXPECT_FALSE(std::filesystem::is_empty(directory));
  EXPECT_EQ(expanded({"p", argv[0]}), (Words{"p", "a b", "%s"}));
  EXPECT_TRUE(std::filesystem::is_empty(directory));
}

TEST(ArgumentFile, AFileThatCannotBeWrittenIsFatal) {
  const auto write_into_nowhere = [] {
    gen_tempdir_hook = [](const char*) { return "no/such/directory"; };
    Words words{"a"};
    gen_writeatfile(argv_of(words).data(), 0);
  };
  expect_child_exit(write_into_nowhere, 1, std::nullopt);
}

}  // namespace
