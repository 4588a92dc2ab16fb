/*
 * Pins down the arithmetic, comparison, ranges, printing and parsing of an address type whose
 * width follows the global gadr_current_mode. Most checks evaluate one expression from the same
 * start value in four modes and compare the results at once, listed as 16-bit, segmented, 32-bit
 * and 64-bit. Warnings and errors go to a message capture; taking them empties it, so an expected
 * text covers what came since the last take.
 */
#include "services/flash/gadr/gadr.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "services/flash/gadr/range.h"
#include "services/flash/gadr/text.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"
#include "tests/support/captured_messages.h"

namespace {

gadr at(uint64_t value) { return gadr(value); }

// The overloads turn results into values that compare by content: signed numbers widen to 64 bits,
// so -1 shows as kMinusOne, and C strings become std::string, since comparing pointers would say
// nothing about the text.
uint64_t observed(gadr a) { return gadr_to_u64(a); }
uint64_t observed(std::integral auto n) { return n; }
std::string observed(const char* text) { return text; }

// The results of an operation in 16-bit, segmented, 32-bit and 64-bit mode.
template <typename Operation>
auto in_each_mode(Operation operation) {
  std::array<decltype(observed(operation())), 4> results;
  for (const gadr_mode mode : {kGadr16Bit, kGadr16Bit16Seg, kGadr32Bit, kGadr64Bit}) {
    const ScopedValue in_mode(gadr_current_mode, mode);
    // The mode itself is the index, so the four enumerators have to be 0 to 3 in the order of the
    // expected columns.
    results[mode] = observed(operation());
  }
  return results;
}

// `expression` may use and change `a`, which starts as `start` in each mode.
#define EXPECT_BY_MODE(start, expression, ...)            \
  do {                                                    \
    const auto results = in_each_mode([&] {               \
      gadr a = at(start);                                 \
      return expression;                                  \
    });                                                   \
    EXPECT_EQ(results, (decltype(results){__VA_ARGS__})); \
  } while (false)

constexpr uint64_t kMinusOne = UINT64_MAX;

TEST(Gadr, ModesHaveNamesAndEncodings) {
  EXPECT_EQ(gadr_set_mode(kGadr32Bit), kGadr32Bit);
  EXPECT_BY_MODE(0, ((void)a, adr_name_from_mode(gadr_get_mode())), "16bit", "16bit-16seg", "32bit", "64bit");
  EXPECT_BY_MODE(0, ((void)a, gadr_encoding_from_mode(gadr_get_mode())), 2, 66, 4, 8);
  EXPECT_EQ(gadr_mode_from_encoding(66), kGadr16Bit16Seg);
  EXPECT_EQ(gadr_get_mode_for_adr_byte_size(2, 0), kGadr16Bit);
  EXPECT_EQ(gadr_get_mode_for_adr_byte_size(2, 2), kGadr16Bit16Seg);
  EXPECT_EQ(gadr_get_mode_for_adr_byte_size(8, 0), kGadr64Bit);

  CapturedMessages messages;
  // Unknown input is reported but still gets an answer; apart from the name, the fallbacks are
  // those of 32-bit mode, whose encoding is 4.
  EXPECT_STREQ(adr_name_from_mode(gadr_mode{4}), "unknown");
  EXPECT_EQ(gadr_encoding_from_mode(gadr_mode{-1}), 4);
  EXPECT_EQ(gadr_mode_from_encoding(3), kGadr32Bit);
  EXPECT_EQ(gadr_get_mode_for_adr_byte_size(4, 2), kGadr32Bit);
  EXPECT_EQ(messages.take(),
            "error: [adr_name_from_mode]: unknown mode!\n"
            "error: [gadr_encoding_from_mode]: unknown mode!\n"
            "error: [gadr_mode_from_encoding]: unknown mode!\n"
            "error: [gadr_get_mode_for_adr_byte_size]: bad adr parameters\n");
}

TEST(Gadr, CheckFormatClearsAHighHalfThatDoesNotFit) {
  CapturedMessages messages;
  // Passing false keeps the failure in 16-bit mode silent; the three warnings taken below come
  // from the 0x100020003 case.
  EXPECT_BY_MODE(0x10000, gadr_check_format(a, false), 0, 1, 1, 1);
  // All ones passes in the narrow modes too, although its upper bits do not fit them, because it
  // marks an invalid address there.
  EXPECT_BY_MODE(0xFFFFFFFF, gadr_check_format(a, true), 1, 1, 1, 1);
  EXPECT_BY_MODE(kMinusOne, gadr_check_format(a, true), 1, 1, 1, 1);
  EXPECT_BY_MODE(0x100020003, (gadr_check_format(a, true), a), 0x20003, 0x20003, 0x20003, 0x100020003);
  EXPECT_EQ(messages.take(),
            "warning: gadr: invalid 16bit address format\n"
            "warning: gadr: invalid 16bit_16seg address format\n"
            "warning: gadr: invalid 32bit address format\n");
  EXPECT_BY_MODE(0x80000000, (gadr_sign_extend(a), a), 0x80000000, 0x80000000, 0x80000000, 0xFFFFFFFF80000000);
}

TEST(Gadr, TestsAndComparisonsSeeWhatTheModeSees) {
  EXPECT_BY_MODE(0x1FFFF, gadr_is_invalid(a), 1, 1, 0, 0);
  EXPECT_BY_MODE(0xFFFFFFFF, gadr_is_invalid(a), 1, 1, 1, 0);
  // These predicates are not each other's negation: in 16-bit mode 0x10000 is neither zero, nor
  // zero-or-invalid, nor nonzero-valid, so none can be replaced by the inverse of another.
  EXPECT_BY_MODE(0x10000, gadr_is_zero(a), 0, 1, 0, 0);
  EXPECT_BY_MODE(0x100000000, gadr_is_zero(a), 0, 0, 0, 0);
  EXPECT_BY_MODE(0x100000000, gadr_is_zero_or_invalid(a), 1, 1, 1, 0);
  EXPECT_BY_MODE(0x10000, gadr_is_zero_or_invalid(a), 0, 0, 0, 0);
  EXPECT_BY_MODE(0x10000, gadr_is_nonzero_valid(a), 0, 0, 1, 1);
  EXPECT_BY_MODE(0xFFFF, gadr_is_nonzero_valid(a), 0, 0, 1, 1);

  // The low 16 bits are equal (1 and 1), the low 32 bits give 0x80020001 > 0x00010001 as unsigned
  // numbers, and only the full 64 bits make the first address the smaller one.
  EXPECT_BY_MODE(0x80020001, gadr_compare(a, at(0x100010001)), 0, 1, 1, kMinusOne);
  EXPECT_BY_MODE(0x100010005, a < 0x10006U, 1, 1, 1, 0);
  // Only the address is cut to the mode, not the number: in 16-bit mode 5 is compared with 0x10005
  // and is less.
  EXPECT_BY_MODE(0x100010005, gadr_compare_u64(a, 0x10005), kMinusOne, 0, 0, 1);

  CapturedMessages messages;
  // Outside 64-bit mode the low 32 bits decide and are all that comes back, so 0x100000005 yields
  // 5. The sweep reports one error over its four modes, yet still returns a result in each.
  EXPECT_BY_MODE(0x100000005, gadr_min(a, at(0x10001)), 5, 5, 5, 0x10001);
  EXPECT_EQ(messages.take(), "error: gadr: unimplemented 16bit case\n");
  EXPECT_BY_MODE(0x100000005, gadr_max(a, at(0x10001)), 0x10001, 0x10001, 0x10001, 0x100000005);
  const gadr tie = at(7);
  // On a tie the second reference is returned, except by gadr_max_ref in 64-bit mode, which
  // returns the first.
  EXPECT_BY_MODE(7, &gadr_min_ref(a, tie) == &a, 0, 0, 0, 0);
  EXPECT_BY_MODE(7, &gadr_max_ref(a, tie) == &a, 0, 0, 0, 1);
}

TEST(Gadr, ArithmeticWrapsAtTheModesWidth) {
  const gadr b = at(0x100020003);
  // Bits above the mode's width stay as they were: 0xFFFE + 2 wraps to 0 in 16 bits and the carry
  // is lost, while 64-bit mode carries into the high half.
  EXPECT_BY_MODE(0x5FFFFFFFE, a += 2, 0x5FFFF0000, 0x5FFFF0000, 0x500000000, 0x600000000);
  EXPECT_BY_MODE(0x100000000, a += -1, 0x10000FFFF, 0x10000FFFF, 0x1FFFFFFFF, 0xFFFFFFFF);
  // An unsigned 0xFFFFFFFF acts like the -1 above in the narrow modes, but in 64-bit mode it
  // really adds, giving 0x1FFFFFFFF instead of 0xFFFFFFFF.
  EXPECT_BY_MODE(0x100000000, a + 0xFFFFFFFFU, 0x10000FFFF, 0x10000FFFF, 0x1FFFFFFFF, 0x1FFFFFFFF);
  EXPECT_BY_MODE(0x100000000, a - 1U, 0x10000FFFF, 0x10000FFFF, 0x1FFFFFFFF, 0xFFFFFFFF);
  // A 64-bit operand makes the subtraction borrow across all 64 bits in each mode, unlike the
  // unsigned 1 above.
  EXPECT_BY_MODE(0x100000000, a - int64_t{1}, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_BY_MODE(0xFFFF, (a++, a), 0, 0, 0x10000, 0x10000);
  EXPECT_BY_MODE(5, a--, 5, 5, 5, 5);
  EXPECT_BY_MODE(0x50007FFFE, a + b, 0x500070001, 0x500070001, 0x5000A0001, 0x6000A0001);
  // Unlike operator+, gadr_add does not keep the upper bits of its operand: 16-bit mode leaves 1.
  // Segmented mode adds the segments apart from the offsets, 7 + 2 = 9, without the carry from
  // 0xFFFE + 3.
  EXPECT_BY_MODE(0x50007FFFE, gadr_add(a, a, b), 1, 0x90001, 0xA0001, 0x6000A0001);
  EXPECT_BY_MODE(0x500070001, a - b, 0xFFFE, 0x5FFFE, 0x4FFFE, 0x40004FFFE);
  EXPECT_BY_MODE(0x500070001, gadr_add_int(a, a, -2), 0xFFFF, 0x7FFFF, 0x6FFFF, 0x50006FFFF);
  // Subtracting INT32_MIN has to add 0x80000000, which a negation in 32 bits could not represent.
  EXPECT_BY_MODE(0x500070001, gadr_sub_int(a, a, INT32_MIN), 1, 0x70001, 0x80070001, 0x580070001);
  // 0xFFFF is the invalid address in both 16-bit modes and stays put there, but is an ordinary
  // address in the wider ones.
  EXPECT_BY_MODE(0xFFFF, (gadr_add_int_if_valid(a, 1), a), 0xFFFF, 0xFFFF, 0x10000, 0x10000);
  EXPECT_BY_MODE(0xFFFFFFFF, (gadr_add_if_valid(a, at(1)), a), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x100000000);
  EXPECT_BY_MODE(0x20001, gadr_diff(a, at(0x10003)), kMinusOne - 1, kMinusOne - 1, 0xFFFE, 0xFFFE);
  // The difference is signed in the 16-bit modes and in 64-bit mode; 32-bit mode returns it as an
  // unsigned 32-bit number.
  EXPECT_BY_MODE(1, gadr_diff64(a, at(2)), kMinusOne, kMinusOne, 0xFFFFFFFF, kMinusOne);

  gadr c = at(0x3000000FF);
  // A 32-bit mask leaves the high half alone, whereas masking with another address below also
  // combines the high halves, 3 & 1 = 1.
  EXPECT_EQ(observed(c & 0x0F), 0x30000000FU);
  EXPECT_EQ(observed(c |= 0x100U), 0x3000001FFU);
  EXPECT_EQ(observed(c &= b), 0x100000003U);
}

TEST(Gadr, ScalingAndAlignmentSpareTheInvalidAddress) {
  EXPECT_BY_MODE(0x100028000, (gadr_scale_up(a, 3), a), 0x100028000, 0x100028000, 0x78000, 0x200050000);
  // The 16-bit modes divide just the low 16 bits, 9 / 3 = 3; 32-bit mode divides the low half,
  // 0x20009 / 3 = 0xAAAD, and drops the high one.
  EXPECT_BY_MODE(0x100020009, (gadr_scale_down(a, 3), a), 0x100020003, 0x100020003, 0xAAAD, 0x80010004);
  // In 32-bit mode the low half is the invalid address and is not shifted, which would have made
  // it 0x7FFFFFFF; in 64-bit mode the same bits are a normal address.
  EXPECT_BY_MODE(0x1FFFFFFFF, a >> 1, 0x1FFFFFFFF, 0x1FFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_BY_MODE(0x100000001, a << 0, 0x100000001, 0x100000001, 0x100000001, 0x100000001);
  // A shift beyond the mode's width has to give 0, where a plain C++ shift of a 32-bit value by 40
  // would be undefined.
  EXPECT_BY_MODE(3, a << 40, 0, 0, 0, 0x30000000000);
  // Aligning down works for alignments that are no power of two: 16-bit mode takes 8 to 7, and
  // 32-bit mode takes 0x10008, with remainder 3, to 0x10005.
  EXPECT_BY_MODE(0x100010008, (gadr_align_down(a, 7), a), 0x100010007, 0x100010007, 0x100010005, 0x100010005);
  EXPECT_BY_MODE(0x1FFFFFFF1, (gadr_align_up(a, 16), a), 0x1FFFF0000, 0x1FFFF0000, 0x100000000, 0x200000000);
  EXPECT_BY_MODE(0xFFFF, (gadr_align_up(a, 16), a), 0xFFFF, 0xFFFF, 0x10000, 0x10000);
  EXPECT_BY_MODE(5, (gadr_align_up(a, 0), gadr_align_down(a, 0), gadr_scale_down(a, 0), a), 5, 5, 5, 5);

  CapturedMessages messages;
  gadr a = at(4);
  // Aligning up does need a power of two; any other alignment leaves the address as it is and
  // warns.
  gadr_align_up(a, 3);
  EXPECT_EQ(a.lo, 4U);
  EXPECT_EQ(messages.take(), "warning: gadr_align_up: expected alignment to be power of 2\n");
}

TEST(Gadr, RangesAreOrdinaryWrappingOrReversed) {
  // Position is -1 before the range, 0 inside and 1 from the end on, since the end is exclusive.
  // An end below the start can mean a range that wraps over zero: 0xFFFF0000 to 0x1000 spans
  // 0x11000 and counts as such, while 0x80000001 to 1 spans 0x80000000 and is reversed. Rows that
  // leave out the last field expect no warning.
  const struct {
    gadr_mode mode;
    uint64_t start, end, x;
    int position;
    bool ordered, warns;
  } cases[] = {
      {kGadr32Bit, 0x10, 0x20, 0x0F, -1, true},
      {kGadr32Bit, 0x10, 0x20, 0x100000010, 0, true},
      {kGadr32Bit, 0x10, 0x20, 0x20, 1, true},
      {kGadr32Bit, 0x10, 0x10, 0x10, 1, true},
      {kGadr32Bit, 0xFFFF0000, 0x1000, 0x500, 0, true},
      {kGadr32Bit, 0xFFFF0000, 0x1000, 0xFFFF8000, 0, true},
      {kGadr32Bit, 0xFFFF0000, 0x1000, 0x2000, -1, true},
      {kGadr32Bit, 0x2000, 0x1000, 0x500, -1, false, true},
      {kGadr32Bit, 0x2000, 0x1000, 0x1800, -1, false},
      {kGadr32Bit, 0x80000001, 1, 0x90000000, 1, false, true},
      {kGadr16Bit, 0x8002, 1, 0x70000, 0, true},
      {kGadr16Bit16Seg, 0x8002, 1, 0, -1, false, true},
      {kGadr64Bit, 0xFFFFFFFF00000000, 0x10, 5, 0, true},
      {kGadr64Bit, 0xFFFFFFFE00000000, 0x10, 5, -1, false, true},
  };
  CapturedMessages messages;
  for (const auto& c : cases) {
    // Names the failing row by its index, which works because c refers into the array and is no
    // copy.
    SCOPED_TRACE(&c - cases);
    const ScopedValue in_mode(gadr_current_mode, c.mode);
    EXPECT_EQ(gadr_range_ordered(at(c.start), at(c.end)), c.ordered);
    EXPECT_EQ(gadr_range_pos(at(c.x), at(c.start), at(c.end)), c.position);
    EXPECT_EQ(messages.take(), c.warns ? "warning: gadr: invalid range\n" : "");
  }

  EXPECT_BY_MODE(0x20005, gadr_range_pos_len(a, at(0x1FFF0), 0x20), 0, 0, 0, 0);
  // The end wraps to 0x10 in the narrow modes, so 5 is inside; in 64-bit mode it is 0x100000010
  // and 5 lies below the start.
  EXPECT_BY_MODE(5, gadr_range_pos_len64(a, at(0xFFFFFFF0), 0x20), 0, 0, 0, kMinusOne);
  EXPECT_BY_MODE(0x100000005, gadr_range_pos_u32(a, 0x10000, 0x10010), 0, kMinusOne, kMinusOne, 1);
  // Here 5 is inside in 64-bit mode as well, unlike with the 64-bit length above.
  EXPECT_BY_MODE(5, gadr_range_pos_u32_len(a, 0xFFFFFFF0, 0x20), 0, 0, 0, 0);
  EXPECT_BY_MODE(0x100000005, gadr_range_pos_u32_len(a, 0xFFFFFFF0, 0x20), 0, 0, 0, 0);
}

TEST(Gadr, Prints) {
  EXPECT_BY_MODE(0x100020030, gadr_print(a), "0x0030", "0x00020030", "0x00020030", "0x00000001_00020030");
  EXPECT_BY_MODE(0x100020030, gadr_print_short(a), "0x30", "0x20030", "0x20030", "0x1_00020030");
  // Segmented mode prints four digits when the segment is zero and eight otherwise, as the first
  // case shows.
  EXPECT_BY_MODE(0x30, gadr_print(a), "0x0030", "0x0030", "0x00000030", "0x00000000_00000030");
  EXPECT_BY_MODE(0x30, gadr_print_short(a), "0x30", "0x30", "0x30", "0x30");

  // A byte size of n asks for 2n digits and 0 for as few as needed. Without a separator the size
  // can cut the number, 0x12345 to 0x2345; with one, a nonzero high half is still printed and the
  // low half keeps eight digits.
  const struct {
    uint64_t address;
    int byte_size;
    char separator;
    const char* text;
  } cases[] = {
      {0, 0, 0, "0"},
      {0x1F, 0, ':', "0x1f"},
      {0x12345, 2, 0, "0x2345"},
      {5, 4, ':', "0x00000005"},
      {0x100000005, 2, ':', "0x1:00000005"},
      {0x100000005, -1, 0, "0x100000005"},
      {0x77123400000005, 6, ':', "0x1234:00000005"},
      {5, 5, 0, "0x0000000005"},
      {5, -1, 0, "0x0000000000000005"},
      {kMinusOne, 9, '_', "0xffffffff_ffffffff"},
  };
  for (const auto& c : cases) {
    char buffer[kGadrTextSize];
    EXPECT_STREQ(gadr_sprint(at(c.address), buffer, c.byte_size, c.separator), c.text);
  }
  EXPECT_STREQ(gadr_to_string(at(0), 0, 0), "0x0");
  EXPECT_STREQ(gadr_to_string(at(0), 1, 0), "0x00");
  EXPECT_STREQ(GenString(gadr_sprint_alloc(at(0x100000005), 8)).get(), "0x0000000100000005");
}

TEST(Gadr, ScansAndParses) {
  CapturedMessages messages;
  // Leading control characters and blanks are skipped, and digits beyond the mode's width are
  // dropped from the top.
  EXPECT_BY_MODE(kMinusOne, (gadr_scan("\b\v 0X123456789", 1, a), a), 0x6789, 0x6789, 0x23456789, 0x123456789);
  // Digits without a prefix are hexadecimal. The scale divides before the cut to 16 bits: 0x30002
  // / 2 = 0x18001, which leaves 0x8001. In 64-bit mode the value stays undivided.
  EXPECT_BY_MODE(0, (gadr_scan("30002", 2, a), a), 0x8001, 0x8001, 0x18001, 0x30002);
  EXPECT_EQ(messages.take(), "error: [gadr_scan]: illegal scale factor\n");

  struct Case {
    const char* text;
    uint64_t address;
    const char* rest;
  };
  const ScopedValue in_mode(gadr_current_mode, kGadr64Bit);
  // An underscore joins two halves after eight digits but not after one, and scanning stops after
  // sixteen digits, leaving the seventeenth to the caller.
  for (const Case& c : {Case{"0x00000001_00000000", 0x100000000, ""},
                        {"0x1_00000000", 1, "_00000000"},
                        {"12345678g", 0x12345678, "g"},
                        {"0123456789abcdefA", 0x0123456789ABCDEF, "A"},
                        {"z", 0, "z"}}) {
    // Starting from the invalid address shows that text without digits still sets the address to
    // 0.
    gadr a = kInvalidGadr;
    const char* cursor = c.text;
    EXPECT_EQ(gadr_scan_next(&cursor, 1, a), c.address != 0);
    EXPECT_EQ(std::pair(observed(a), observed(cursor)), std::pair(c.address, observed(c.rest)));
  }

  gadr a;
  // The prefix picks the base as in strtoul with base 0, so 010 is 8. A single digit after the
  // underscore is not taken as a low half, and a high half too big for 32 bits becomes 0xFFFFFFFF.
  for (const Case& c : {Case{"0x00000001_00000002 x", 0x100000002, " x"},
                        {"0x123456789", 0x123456789, ""},
                        {"4096,", 4096, ","},
                        {"010", 8, ""},
                        {"0x1_2", 1, "_2"},
                        {"0x123456789_00000001", 0xFFFFFFFF00000001, ""}}) {
    EXPECT_STREQ(gadr_parse(a, c.text, 0), c.rest);
    EXPECT_EQ(observed(a), c.address) << c.text;
  }
  EXPECT_STREQ(gadr_parse(a, "0x1234:00000005", ':'), "");
  EXPECT_EQ(observed(a), 0x123400000005U);
  EXPECT_EQ(gadr_parse(a, nullptr, 0), nullptr);
  EXPECT_EQ(observed(a), kMinusOne);
}

}  // namespace
