#include "shared/mbchar/mbchar.h"

#include <clocale>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

TEST_IN_CHILD(MbChar, OnlyAChangeOfLocaleRefreshesTheLongestLength) {
  EXPECT_STREQ(gen_setlocale(LC_ALL, nullptr), "C");
  EXPECT_EQ(gen_mbcurmax(), 8);
  gen_setlocale(LC_ALL, "C");
  EXPECT_EQ(gen_mbcurmax(), 1);
  EXPECT_EQ(gen_setlocale(LC_ALL, "no such locale"), nullptr);
  EXPECT_EQ(gen_mbcurmax(), 8);
}

TEST(MbChar, BoundariesOfSingleByteText) {
  const struct {
    int limit, last, fit, cover;
  } cases[] = {{-1, 0, 0, 1}, {1, 0, 1, 2}, {2, 1, 2, 3}, {3, 2, 3, 3}, {4, 3, 3, 3}};
  const char* text = "a\xE9z";
  for (const auto& [limit, last, fit, cover] : cases) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(gen_mblast(text, limit), text + last);
    EXPECT_EQ(gen_mbfit(text, limit), text + fit);
    EXPECT_EQ(gen_mbcover(text, limit), text + cover);
  }
}

TEST(MbChar, NullAndEmptyTexts) {
  EXPECT_EQ(gen_mbcharlen(nullptr), -1);
  EXPECT_EQ(gen_mbcharlen(""), 0);
  EXPECT_EQ(gen_mbfit(nullptr, 1), nullptr);
  EXPECT_EQ(gen_mbcover_count(nullptr, 1), -268435456);
  EXPECT_EQ(gen_mblast_len("", 0), 0);
  EXPECT_EQ(gen_wcslen16(nullptr), 0);
  EXPECT_EQ(gen_wcslen16(u"a\u0100b"), 3);
}

}  // namespace
