/*
 * Pins down how temporary file and directory names are chosen and how long names are shortened.
 * The names depend on environment variables and on a counter that lives as long as the process, so
 * those tests each run in a child and can count from 1. Files written beforehand make chosen names
 * taken, which forces the counter past them.
 */
#include "shared/indgensys/temp_names.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgensys/environment.h"
#include "shared/indgensys/short_names.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

// Takes over the returned block and frees it; the slashes are made uniform so that expectations
// can be written with '/'.
std::string take_name(char* name) {
  std::string text = slashed(text_or_null(name));
  std::free(name);
  return text;
}

// The base name for this process and a counter's digits.
std::string base_name(const std::string& counter) {
  std::string name = "vk_";
  // Seven base-32 digits, highest first: process 1000 is 31 * 32 + 8 and gives 00000v8.
  for (int shift = 30; shift >= 0; shift -= 5) name += "0123456789abcdefghijklmnopqrstuv"[gen_getpid() >> shift & 31];
  return name + counter;
}

// The relative directory "t" is the temporary one.
struct TemporaryDirectory : WorkingDirectory {
  TemporaryDirectory() {
    makeDirectory("t");
    gen_setenv("TMP", "t");
  }
};

TEST_IN_CHILD(TempNames, TheDirectoryIsTheFirstUsableCandidate) {
  const TemporaryDirectory here;
  here.makeDirectory("temp");
  here.makeDirectory("preferred");
  gen_setenv("TEMP", "temp");
  const char* first = gen_tempdir_hook(nullptr);
  EXPECT_STREQ(gen_tempdir_hook("preferred"), "t");

  gen_setenv("TMP", "missing");
  EXPECT_STREQ(first, "t");
  // With null the earlier answer stands although TMP now names a missing directory; passing a name
  // makes the search run again and reach TEMP.
  EXPECT_STREQ(gen_tempdir_hook(nullptr), "t");
  EXPECT_STREQ(gen_tempdir_hook("preferred"), "temp");
  gen_setenv("TEMP", nullptr);
  // The earlier answer goes back in as the candidate, so the search must not spoil it before using
  // it.
  EXPECT_STREQ(gen_tempdir_hook(gen_tempdir_hook("preferred")), "preferred");
  EXPECT_STREQ(gen_tempdir_hook("missing"), "\\");
}

TEST_IN_CHILD(TempNames, TheCounterMovesOnAndPassesOverTakenNames) {
  const TemporaryDirectory here;
  EXPECT_EQ(take_name(gen_tmpname_simple(nullptr, nullptr, ".tmp")), "t/" + base_name("1.tmp"));
  EXPECT_EQ(take_name(gen_tmpname_near("d/file", nullptr)), "d/" + base_name("2."));
  // Occupies counters 3 to 31, so the next free one is 32, written 10 in base 32.
  for (const char digit : std::string("3456789abcdefghijklmnopqrstuv"))
    here.write("t/" + base_name({digit}) + ".x", "");
  EXPECT_EQ(take_name(gen_tmpname_near(nullptr, "x")), "t/" + base_name("10.x"));
}

TEST_IN_CHILD(TempNames, EachOfThreeKeepsTheFirstCounterThatSuitsIt) {
  const TemporaryDirectory here;
  here.write("t/" + base_name("1.b"), "");
  here.write("t/" + base_name("2.c"), "");
  char a[32] = {}, b[32] = {}, c[32] = {};
  // At 1, a is free and b is taken; at 2, b is free and c is taken. So c gets 3, although 1.c is
  // free: the counter does not go back.
  EXPECT_EQ(gen_tmpname(nullptr, a, "a", b, "b", c, "c"), a);
  EXPECT_EQ(a, "t\\" + base_name("1.a"));
  EXPECT_EQ(b, "t\\" + base_name("2.b"));
  EXPECT_EQ(c, "t\\" + base_name("3.c"));
}

TEST_IN_CHILD(TempNames, APairIsFreeInBothDirectories) {
  const TemporaryDirectory here;
  here.write("other/" + base_name("1.b"), "");
  here.write("t/" + base_name("2.a"), "");
  // Counter 1 is taken in the second directory and 2 in the first, so 3 is the first that is free
  // in both.
  EXPECT_EQ(take_name(gen_tmpname_pair(nullptr, nullptr, "a", "other", "b")), "t/" + base_name("3.a"));
}

TEST_IN_CHILD(TempNames, AGivenNameIsTriedFirstAndMayBeShorterThanTheCounter) {
  const TemporaryDirectory here;
  for (int i = 0; i < 40; ++i) take_name(gen_tmpname_near(nullptr, "x"));
  gen_setenv("BUILDER_TEMPORARY_NAME", "o");
  EXPECT_EQ(take_name(gen_tmpname_near(nullptr, "x")), "t/o.x");
  here.write("t/o.x", "");
  // The given name used up no number, so after 40 names comes 41, which is 1 * 32 + 9. Its digits
  // take the place of the one-letter name.
  EXPECT_EQ(take_name(gen_tmpname_near(nullptr, "x")), "t/19.x");
}

TEST_IN_CHILD(TempNames, DirectoryNamesRunThroughLettersThenDigits) {
  const TemporaryDirectory here;
  char prefix[16] = {};
  std::snprintf(prefix, sizeof prefix, "t\\vk%04X", gen_getpid() & 0xFFFF);
  for (const char last : std::string("abcdefghijklmnopqrstuvwxyz0123456789"))
    EXPECT_EQ(take_string(gen_mktempdir(nullptr, 0700)), prefix + std::string("a") + last);
  // The 36 names above used up the last position, so it starts again at a and the position before
  // it moves to b. This call hands out a name without making the directory.
  EXPECT_EQ(take_string(gen_tempdirname(nullptr)), prefix + std::string("ba"));
  EXPECT_FALSE(here.exists(slashed(prefix) + "ba"));
}

TEST(ShortNames, AreAHashAndTheEndOfTheName) {
  EXPECT_EQ(gen_namehash("abc"), 0x00187163U);
  EXPECT_EQ(gen_namehash("\xFF\x01\x01\x01\x01"), 0xF020408EU);
  // The size includes the terminating null: eight hash digits, three characters of the name and
  // the null make 12. At size 9 no character of the name would fit, and the result is null.
  EXPECT_EQ(take_string(gen_shortname("xyzabc", 12, true)), "00187163abc");
  EXPECT_EQ(take_string(gen_shortname("abc", 10, false)), "00187163c");
  EXPECT_EQ(gen_shortname("abc", 9, false), nullptr);

  const std::string name = take_string(gen_shortname64((std::string(94, 'x') + "C:\\a/b").c_str()));
  // Eight digits, 49 and 6 characters and the null fill 64 bytes; the colon and both slashes
  // become @.
  EXPECT_EQ(name.substr(8), std::string(49, 'x') + "C@@a@b");
}

}  // namespace
