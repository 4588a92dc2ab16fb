#include "shared/version/version.h"

#include <string_view>

#include <gtest/gtest.h>

#include "shared/indgensys/program.h"
#include "shared/version/stamps.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

TEST(Stamps, TheBuildFillsInOnlyTheProductsStamp) {
  const std::string_view what_string = gen_version_whatstring();
  EXPECT_EQ(what_string.size(), 383U);
  EXPECT_TRUE(what_string.starts_with("@(#)ORX, "));
  EXPECT_EQ(gen_vendorstamp(kStampText), &what_string[4]);
  EXPECT_EQ(gen_vendorstamp(kStampVersionPart), &what_string[9]);
  EXPECT_EQ(gen_vendorstamp(kStampIfFilled), &what_string[9]);
  EXPECT_TRUE(gen_parseversion());

  for (const auto stamp : {gen_customerstamp, gen_builddirstamp, gen_vcinfostamp}) {
    EXPECT_EQ(stamp(kStampIfFilled), nullptr);
    EXPECT_EQ(stamp(kStampVersionPart), stamp(kStampWhatString));
  }
  EXPECT_EQ(gen_buildstampword(9), 0);
  EXPECT_EQ(gen_buildstampword(10), -1);
  EXPECT_EQ(gen_buildstampword(-1), -1);
}

TEST(Stamps, ATemplateThatIsCutAtABlankIsNotFilledIn) {
  EXPECT_EQ(gen_stampfilled("@(#)[a]", "[a]  ", 4), nullptr);
  EXPECT_EQ(gen_stampfilled("@(#)[a]", "[a]", 4), nullptr);
  EXPECT_STREQ(gen_stampfilled("@(#)[a", "[a]", 4), "[a");
  EXPECT_STREQ(gen_stampfilled("@(#)[a] b", "[a]  ", 8), "b");
}

TEST(Sequence, TheFirstFileFoundDecides) {
  const struct {
    const char *compiler, *general;
    int expected;
  } cases[] = {{"0220\n", "300\n", 220}, {"0\n", "300\n", 149}, {nullptr, "300", 300}, {nullptr, nullptr, 149}};
  for (const auto& row : cases) {
    run_in_child([&row] {
      const ScratchDirectory install;
      if (row.compiler) install.write("defaults/.comp_sequence", row.compiler);
      if (row.general) install.write("defaults/.sequence", row.general);
      gen_setprogdir(install.path().c_str());
      EXPECT_EQ(gen_getsequence(), row.expected);
    });
  }
  EXPECT_EQ(gen_defaultsequence("v54"), 219);
  EXPECT_EQ(gen_defaultsequence(nullptr), 1000000);
}

}  // namespace
