/*
 * Checks number parsing, checksums, name hashes, hexadecimal text and byte order against known
 * values. The parsing tests share one helper that compares the value, the number of characters
 * consumed and the error number for each row of a table. Texts that must end the process are read
 * in a child.
 */
#include "shared/indgen/numbers.h"

#include <array>
#include <cerrno>
#include <initializer_list>

#include <gtest/gtest.h>

#include "shared/indgen/byte_order.h"
#include "shared/indgen/checksum.h"
#include "shared/indgen/hex.h"
#include "shared/indgen/name_hash.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/library_string.h"

namespace {

template <typename Value>
struct Reading {
  const char* text;
  int base;
  Value value;
  int used;
  // Zero means that the reader must leave errno as it was.
  int error = 0;
};

template <typename Value>
void expect_readings(Value (*read)(const char*, const char**, int), std::initializer_list<Reading<Value>> readings) {
  for (const auto& [text, base, value, used, error] : readings) {
    SCOPED_TRACE(text);
    const char* end = nullptr;
    // Preset to an error that no row expects, so that both a missing and an unwanted change of
    // errno are noticed.
    errno = EDOM;
    EXPECT_EQ(read(text, &end, base), value);
    EXPECT_EQ(errno, error != 0 ? error : EDOM);
    EXPECT_EQ(end - text, used);
  }
}

TEST(Numbers, SignedValuesSaturate) {
  // A prefix without digits, as in " -0xg", consumes nothing, not even the zero. After an overflow
  // the remaining digits are still consumed. The last row is ten times 2^64, which wraps to
  // exactly 0, so the overflow cannot be found from the final value alone.
  expect_readings(gen_strtoll, {{"-0x10", 0, -16, 5},
                                {"0108", 0, 8, 3},
                                {"0X1fg", 16, 31, 4},
                                {"0x10", 10, 0, 1},
                                {" -0xg", 0, 0, 0},
                                {"\b\v +Zz!", 36, 1295, 6},
                                {"1", 1, 0, 0, EINVAL},
                                {"1", 37, 0, 0, EINVAL},
                                {"9223372036854775807", 10, INT64_MAX, 19},
                                {"9223372036854775808", 10, INT64_MAX, 19, ERANGE},
                                {"-9223372036854775808", 10, INT64_MIN, 20},
                                {"-9223372036854775809", 10, INT64_MIN, 20, ERANGE},
                                {"184467440737095516160 ", 10, INT64_MAX, 21, ERANGE}});
  EXPECT_EQ(gen_abs64(-5), 5);
  // The smallest value has no positive counterpart in 64 bits and comes back unchanged.
  EXPECT_EQ(gen_abs64(INT64_MIN), INT64_MIN);
}

TEST(Numbers, UnsignedValuesWrapWhenNegatedAndSaturateOnOverflow) {
  expect_readings(gen_strtoull, {{"-1", 0, UINT64_MAX, 2},
                                 {"18446744073709551615", 0, UINT64_MAX, 20},
                                 {"18446744073709551616", 0, UINT64_MAX, 20, ERANGE},
                                 {"-18446744073709551618", 0, UINT64_MAX, 21, ERANGE}});
  // Works in 32 bits, so -2 becomes 0xFFFFFFFE. Unlike gen_strtoll, it does not skip a leading
  // backspace.
  expect_readings(gen_strtoul, {{"\t-2", 0, 0xFFFFFFFE, 3},
                                {"0xffffffff", 0, UINT32_MAX, 10},
                                {"0x100000000", 0, UINT32_MAX, 11, ERANGE},
                                {"\b1", 0, 0, 0}});
  // The bit pattern is kept rather than saturated: 2^31 turns into the smallest int.
  EXPECT_EQ(gen_strtoint("0x80000000", nullptr, 0), INT32_MIN);
}

TEST(Numbers, NullTextIsFatalOnlyFor64Bits) {
  // Starts as non-null so that the null written by the call can be seen.
  const char* end = "unset";
  EXPECT_EQ(gen_strtoul(nullptr, &end, 0), 0U);
  EXPECT_EQ(end, nullptr);
  expect_child_exit([] { gen_strtoll(nullptr, nullptr, 0); }, 1, "fatal: gen_strtoll(): str is NULL\n");
  expect_child_exit([] { gen_strtoull(nullptr, nullptr, 0); }, 1, "fatal: gen_strtoull(): str is NULL\n");
}

TEST(Checksum, CheckValuesAreReachedInOneGoOrInPieces) {
  EXPECT_EQ(gen_crc32("123456789", 9), 0xCBF43926);
  // The update function leaves the inversion to its caller: start from all ones, pass the result
  // on to the next piece, and invert once at the end.
  EXPECT_EQ(~gen_crc32_update("6789", 4, gen_crc32_update("12345", 5, 0xFFFFFFFF)), 0xCBF43926);
  EXPECT_EQ(gen_crc32("\xFF\xFF\xFF\xFF", 4), 0xFFFFFFFF);

  // This variant keeps its running value in `crc`, starts from 0 and needs no final inversion.
  uint32_t crc = 0;
  gen_crc32_msb("1234", 4, &crc);
  gen_crc32_msb("56789", 5, &crc);
  EXPECT_EQ(crc, 0xB1C13D60);
}

TEST(NameHash, LongNamesAreSampledAndShortOnesPadded) {
  EXPECT_EQ(gen_symhash("main", 4), 0x226F1268U);
  EXPECT_EQ(gen_symhash("\xE9", 1), 0x6996967FU);
  EXPECT_EQ(gen_symhash("abcdefghijk", 11), 0x043EDBA7U);
  // In the ten-character name the fourth character is left out, so names that differ only there
  // collide. gen_symhash9 does tell such names apart.
  EXPECT_EQ(gen_symhash("abc_efghij", 10), gen_symhash("abcefghij", 9));
  EXPECT_EQ(gen_symhash9("main", 4), 0x49B6565AU);
  EXPECT_NE(gen_symhash9("abc_efghij", 10), gen_symhash9("abcdefghij", 10));
}

TEST(Hex, LowFourBitsComeFirst) {
  EXPECT_EQ(take_string(gen_hexencode("\x1F\xA0", 2)), "f10a");

  int length = 0;
  // The odd character at the end is ignored, even though it is no hexadecimal digit.
  const GenBlock<uint8_t> bytes(gen_hexdecode("F10a?", &length));
  ASSERT_EQ(length, 2);
  EXPECT_EQ(bytes[0], 0x1F);
  EXPECT_EQ(bytes[1], 0xA0);

  // Fails on the third pair, "0g", yet the length is still set to the 3 bytes expected.
  EXPECT_EQ(gen_hexdecode("00000g", &length), nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(gen_hexdecode("", &length), nullptr);
}

TEST(ByteOrder, WordsAndUnitsAreReversedAtAnyAlignment) {
  // Six dashes and a terminator. Writing from the second byte keeps a dash on either side, which
  // would show a write beyond the four bytes.
  std::array<char, 7> bytes{"------"};
  uint32_t value = 0;
  ASSERT_TRUE(gen_put32(0x61626364, &bytes[1], true));
  EXPECT_STREQ(bytes.data(), "-abcd-");
  // Read in the opposite order, the same four bytes give the reversed value.
  ASSERT_TRUE(gen_get32(&bytes[1], &value, false));
  EXPECT_EQ(value, 0x64636261U);
  EXPECT_FALSE(gen_put32(0, nullptr, true));
  EXPECT_FALSE(gen_get32(bytes.data(), nullptr, true));

  // Reverses within each unit of three bytes: "-ab" becomes "ba-" and "cd-" becomes "-dc".
  EXPECT_TRUE(gen_switch_endian(bytes.data(), 6, 3));
  EXPECT_STREQ(bytes.data(), "ba--dc");
  // Neither size divides 6 evenly, and 0 has to be caught before a division. A refused call leaves
  // the buffer as it was.
  for (const uint64_t unit : {0, 4}) {
    CapturedMessages messages;
    EXPECT_FALSE(gen_switch_endian(bytes.data(), 6, unit));
    EXPECT_EQ(messages.take(), "error: [gen_switch_endian] null buf or unit_size does not divide buf_size evenly\n");
  }
  EXPECT_STREQ(bytes.data(), "ba--dc");
}

}  // namespace
