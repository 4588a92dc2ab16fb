#include <array>
#include <clocale>

#include <gtest/gtest.h>

#include "shared/format/format.h"
#include "shared/indgen/escape.h"
#include "shared/mbchar/mbchar.h"
#include "tests/support/library_string.h"

namespace {

class TwoByteLocale : public testing::Test {
  void SetUp() override { ASSERT_NE(gen_setlocale(LC_ALL, "Japanese_Japan.932"), nullptr); }
  void TearDown() override { gen_setlocale(LC_ALL, "C"); }
};

TEST_F(TwoByteLocale, BoundariesNeverSplitACharacter) {
  const char* mixed = "a\x88\x9F";
  EXPECT_EQ(gen_mbfit_off(mixed, 2), 1);
  EXPECT_EQ(gen_mbcover_off(mixed, 2), 3);
  EXPECT_EQ(gen_mblast_off(mixed, 2), 0);
  EXPECT_EQ(gen_mbfit_len(mixed, 2), 2);
  EXPECT_EQ(gen_mblast_len(mixed, 2), 1);

  // Each second byte could also begin a character.
  const char* ambiguous = "\x88\x9F\x88\x9F\x88\x9F";
  EXPECT_EQ(gen_mbfit_off(ambiguous, 3), 2);
  int offset = 0;
  int count = 0;
  int length = 0;
  gen_mbscan(ambiguous, 5, kMbLast, false, &offset, &count, &length);
  EXPECT_EQ((std::array{offset, count, length}), (std::array{2, 1, 2}));
  EXPECT_EQ(gen_mbfit_count(ambiguous, 5), 2);
}

TEST_F(TwoByteLocale, ACutOffCharacterEndsAtTheTerminator) {
  EXPECT_EQ(gen_mbcharlen("\x88"), 1);
  EXPECT_EQ(take_string(gen_dquote("\x88\0past")), "\"\x88\"");
}

TEST_F(TwoByteLocale, ASecondByteIsNeverTakenForABackslash) {
  const GenString quoted(gen_dquote("\x83\x5Cn"));
  EXPECT_STREQ(quoted.get(), "\"\x83\x5Cn\"");
  EXPECT_EQ(take_string(gen_undquote(quoted.get())), "\x83\x5Cn");
}

TEST_F(TwoByteLocale, TextIsReversedByCharacters) {
  EXPECT_EQ(take_string(gen_mbsreverse("x\x88\x9Fyz")), "zy\x88\x9Fx");
  EXPECT_EQ(gen_mbsreverse(""), nullptr);
}

TEST_F(TwoByteLocale, APrecisionDropsAWideCharacterThatWouldBeSplit) {
  std::array<char, 16> text{};
  EXPECT_EQ(gen_snprintf(text.data(), text.size(), "%4.3ls|%3lc", u"\u3042\u3042", 0x3042), 8);
  EXPECT_STREQ(text.data(), "  \x82\xA0| \x82\xA0");
}

}  // namespace
