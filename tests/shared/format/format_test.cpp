#include "shared/format/format.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "shared/owners/va_list.h"

namespace {

// Formats twice, as callers that allocate do, and checks that both passes give the text's length.
std::string formatted(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  std::string text;
  const auto append = [](int byte, void* out) {
    EXPECT_EQ(byte, static_cast<signed char>(byte));
    *static_cast<std::string*>(out) += static_cast<char>(byte);
    return 0;
  };
  const int counted = gen_vformat(nullptr, nullptr, format, VaCopy(arguments));
  EXPECT_EQ(gen_vformat(&text, append, format, arguments), counted) << format;
  EXPECT_EQ(counted, static_cast<int>(text.size())) << format;
  return text;
}

template <typename Value>
struct Row {
  const char* format;
  Value value;
  const char* expected;
};

template <typename Value>
void expect_rows(std::initializer_list<Row<Value>> rows) {
  for (const auto& [format, value, expected] : rows) EXPECT_EQ(formatted(format, value), expected) << format;
}

TEST(Format, OtherBytesPrintThemselvesAndACutDirectiveEndsTheText) {
  expect_rows<int>({{"%5%", 0, "    %"},
                    {"%-3%|", 0, "%  |"},
                    {"%05%", 0, "0000%"},
                    {"%y%ly%d", 4, "yy4"},
                    {"\xE9%l\xE9", 0, "\xE9\xE9"},
                    {"a%", 0, "a"},
                    {"a%-5", 0, "a"},
                    {"a%I6", 0, "a6"}});
  EXPECT_EQ(formatted(nullptr), "(null)");
}

TEST(Format, Integers) {
  expect_rows<int>({
      {"%d", 0, "0"},
      {"%.0d", 0, ""},
      {"%+.0d", 0, "+"},
      {"%+ d", 5, "+5"},
      {"% +d", 5, "+5"},
      {"% i", 5, " 5"},
      {"%5 d", 5, "    5"},
      {"%08.3d", 5, "     005"},
      {"%-05d", 5, "5    "},
      {"%05d", -5, "-0005"},
      {"%#D", 5, "5"},
      {"%ld", -1, "-1"},
      {"%+lu", -1, "4294967295"},
      {"%hd", 65535, "-1"},
      {"%hhd", 128, "-128"},
      {"%hhu", 257, "1"},
      {"%hx", -1, "ffff"},
      {"%#x", 255, "0xff"},
      {"%#06X", 255, "0X00FF"},
      {"%#x", 0, "0"},
      {"%#o", 8, "010"},
      {"%#.5o", 8, "00010"},
      {"%#o", 0, "0"},
      {"%#.0o", 0, "0"},
      {"%#O", 8, "010"},
      {"%#U", 10, "10"},
  });
  for (const char* format : {"%lld", "%Ld", "%jd", "%zd", "%td", "%Id", "%I64d"})
    EXPECT_EQ(formatted(format, INT64_MIN), "-9223372036854775808") << format;
  EXPECT_EQ(formatted("%#llo", UINT64_MAX), "01777777777777777777777");
  EXPECT_EQ(formatted("%p %P %#p", nullptr, reinterpret_cast<void*>(0xAB00000000), reinterpret_cast<void*>(0xAB)),
            "0 AB00000000 0xab");
  EXPECT_EQ(formatted("%*d|%0*.*d|%.*d", -3, 1, 3, -1, 2, 2, 3), "1  |002|03");
}

TEST(Format, CharactersAndStrings) {
  expect_rows<const char*>({{"%s", nullptr, "(null)"},
                            {"%.3s", nullptr, "(nu"},
                            {"%7ls", nullptr, " (null)"},
                            {"%+#05s", "-a", "   -a"},
                            {"%-0.2S|", "abc", "ab|"},
                            {"%-3s|", "", "   |"}});
  expect_rows<const char16_t*>({{"%ls", u"abc", "abc"}, {"%4.2ls", u"abc", "  ab"}, {"%.1ls", u"a\u3042", "a"}});
  expect_rows<int>({{"%03c", 'A', "00A"}, {"%C", 0x141, "A"}, {"%-2.0lc|", 0x10041, "A |"}});
  EXPECT_EQ(formatted("%c", 0), std::string(1, '\0'));

  const std::array<char, 2> unterminated{'a', 'b'};
  EXPECT_EQ(formatted("%.2s", unterminated.data()), "ab");
}

TEST(Format, CountIsStoredInTheWidthAskedFor) {
  std::array<int64_t, 4> counts{-1, -1, -1, -1};
  formatted("a%hhn%3d%hnb%nc%lln", &counts[0], 1, &counts[1], &counts[2], &counts[3]);
  EXPECT_EQ(counts, (std::array<int64_t, 4>{~0xFFLL | 1, ~0xFFFFLL | 4, ~0xFFFFFFFFLL | 5, 6}));
}

TEST(Format, BoundedOutputIsCutAndTerminated) {
  std::array<char, 6> buffer{"-----"};
  EXPECT_EQ(gen_snprintf(buffer.data(), 0, "abcdef"), 6);
  EXPECT_STREQ(buffer.data(), "-----");
  EXPECT_EQ(gen_snprintf(buffer.data(), 4, "%s", "abcdef"), 6);
  EXPECT_EQ(buffer, (std::array<char, 6>{"abc\0-"}));
  EXPECT_EQ(gen_snprintf(buffer.data(), 4, "x%lcy", 0x3042), -1);
  EXPECT_STREQ(buffer.data(), "x");
}

// Asks for the length alone, as callers that allocate do, so that even the longest field outputs nothing.
template <typename... Arguments>
void expect_lengths(std::initializer_list<std::pair<const char*, int>> rows, Arguments... arguments) {
  for (const auto& [format, length] : rows) EXPECT_EQ(gen_snprintf(nullptr, 0, format, arguments...), length) << format;
}

TEST(Format, LengthsUpToTheLargestIntCountAndLongerOnesFail) {
  constexpr int kLongest = std::numeric_limits<int>::max();
  constexpr int kLowest = std::numeric_limits<int>::min();
  expect_lengths({{"%.2147483647d", kLongest},
                  {"%+.2147483646d", kLongest},
                  {"%+.2147483647d", -1},
                  {"%#.2147483645x", kLongest},
                  {"%#.2147483647x", -1},
                  {"%2147483647.2147483647d", kLongest},
                  {"% 2147483647.2147483647d", -1},
                  {"%2147483647d", kLongest},
                  {"%2147483647d.", -1}},
                 1);
  // A '*' width of the lowest int left-justifies in as many columns as an int can count.
  expect_lengths({{"%*.*d", kLongest}, {"%+*.*d", -1}}, kLowest, kLongest, 1);
  expect_lengths({{"%.2147483641e", kLongest},
                  {"%.2147483647e", -1},
                  {"%.2147483645f", kLongest},
                  {"%.2147483647f", -1},
                  {"%.2147483640a", kLongest},
                  {"%.2147483647a", -1},
                  {"%.2147483647g", 1},
                  {"%#.2147483647g", -1}},
                 1.0);
  expect_lengths({{"%.2147483647g", 7}}, 0.03125);
  expect_lengths({{"%*.*e", -1}, {"%*.*f", -1}, {"%*.*a", -1}, {"%*.*g", kLongest}}, kLowest, kLongest, 1.0);

  std::array<char, 4> buffer{"---"};
  EXPECT_EQ(gen_snprintf(buffer.data(), buffer.size(), "x%+.2147483647d", 1), -1);
  EXPECT_STREQ(buffer.data(), "x");
}

// Gives 100 plus the reason for a refusal; otherwise the int that follows the arguments used.
int format_strictly(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  std::array<char, 8> buffer{};
  const auto on_error = [](FormatError reason) { return 100 + reason; };
  const int result = gen_vsnprintf_ex(buffer.data(), buffer.size(), format, arguments, on_error);
  return result > 100 ? result : va_arg(arguments.list, int);
}

TEST(Format, StrictFormattingRefusesRiskyDirectivesAndAdvancesTheList) {
  int count = -1;
  EXPECT_EQ(format_strictly("a%n", &count), 101);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(format_strictly("%s", nullptr), 102);
  EXPECT_EQ(format_strictly("%ls", u"a\u3042"), 103);
  EXPECT_EQ(format_strictly("%lc", 0x3042), 103);
  EXPECT_EQ(format_strictly("%*s%g", 2, "a", 1.0, 42), 42);
}

TEST(Format, DecimalFloats) {
  expect_rows<double>({
      {"%f", 1.0, "1.000000"},
      {"%Lf", -0.0, "-0.000000"},
      {"%#.0f", 1.0, "1."},
      {"%010.2f", -1.5, "-000001.50"},
      {"%-08.2f|", 1.5, "1.50    |"},
      {"%+7.1F", 1.5, "   +1.5"},
      {"%.0f", 0.5, "1"},
      {"%.0f", 2.5, "3"},
      {"%.0f", 0.3, "0"},
      {"%.1f", 9.96, "10.0"},
      {"%.1f", 0.06, "0.1"},
      {"%.2f", 0.0009, "0.00"},
      {"%.3f", 0.00996, "0.010"},
      {"%.20f", 0.1, "0.10000000000000000000"},
      {"%.2f", 1e20, "100000000000000000000.00"},
      {"%.0f", 0x1p53, "9007199254740997"},

      {"%e", 0.0, "0.000000e+00"},
      {"%e", 1e100, "1.000000e+100"},
      {"%E", 12345.678, "1.234568E+04"},
      {"%.3e", 9.9996, "1.000e+01"},
      {"%.0e", 12345, "1e+04"},
      {"%#.0e", 12345, "1.e+04"},
      {"%e", DBL_MAX, "1.797693e+308"},
      {"%.2e", DBL_TRUE_MIN, "4.94e-324"},

      {"%g", 1.0, "1"},
      {"%g", 0.0, "0"},
      {"%g", 100.0, "100"},
      {"%g", 0.0001, "0.0001"},
      {"%G", 0.00001, "1E-05"},
      {"%g", 123456, "123456"},
      {"%g", 1234567, "1.23457e+06"},
      {"%g", 999999.7, "1e+06"},
      {"%.0g", 27, "3e+01"},
      {"%#g", 1.0, "1.00000"},
      {"%#g", 0.0, "0.00000"},
      {"%.30g", 1e20, "100000000000000000000"},
  });
}

TEST(Format, DecimalFloatsAgreeWithTheStandardLibraryAtModestPrecision) {
  std::mt19937 random(1);
  std::array<char, 64> expected{};
  const auto expect_same = [&](const char* format, double value) {
    std::snprintf(expected.data(), expected.size(), format, value);
    EXPECT_EQ(formatted(format, value), expected.data()) << format;
  };
  for (int exponent = -300; exponent <= 300; ++exponent) {
    const double fraction = static_cast<int32_t>(random()) / 2147483659.0;
    expect_same("%.8e", fraction * std::pow(10.0, exponent));
    expect_same("%g", fraction * std::pow(10.0, exponent % 9));
    expect_same("%.4f", fraction * std::pow(10.0, exponent % 7));
  }
}

TEST(Format, HexadecimalFloatsAndSpecialValues) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  expect_rows<double>({
      {"%a", 1.0, "0x1p+0"},
      {"%a", 0.0, "0x0p+0"},
      {"%a", 0.1, "0x1.999999999999ap-4"},
      {"%a", -2.0, "-0x1p+1"},
      {"%a", DBL_TRUE_MIN, "0x0.0000000000001p-1022"},
      {"%A", 255.0, "0X1.FEP+7"},
      {"%#a", 1.0, "0x1.p+0"},
      {"%.0a", 1.5, "0x2p+0"},
      {"%.1a", 1.0, "0x1.0p+0"},
      {"%.6a", 0.1, "0x1.99999ap-4"},
      {"%.12a", DBL_MAX, "0x2.000000000000p+1023"},
      {"%.15a", 1.0, "0x1.000000000000000p+0"},
      {"%+010a", 0.5, "+0x0001p-1"},

      {"%#a", kInfinity, "inf"},
      {"%f", -kInfinity, "-inf"},
      {"%06e", kInfinity, "   inf"},
      {"%F", kNan, "NAN"},
      {"%+g", -kNan, "+nan"},
  });
}

}  // namespace
