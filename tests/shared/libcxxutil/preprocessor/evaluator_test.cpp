/*
 * Evaluates integer expressions given as text and checks the value, the messages, and what the
 * evaluator asked its client. The fixture is that client: it supplies macro texts and function
 * results and records each request in asked. Values are unsigned 64-bit numbers, and faulty input
 * gives a message and counts as zero instead of stopping the evaluation.
 */
#include "shared/libcxxutil/preprocessor/evaluator.h"

#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/captured_messages.h"

namespace {

class Evaluator : public testing::Test, public ut_simple_integer_evaluator_client_interface {
 protected:
  // Returns the macro's text, which the evaluator evaluates in turn, or null for an unknown name,
  // which then counts as zero.
  const char* identifier_value(const char* name, bool /*quiet*/) override {
    asked += std::string(name) + ";";
    const auto macro = macros.find(name);
    return macro == macros.end() ? nullptr : macro->second;
  }

  // The result is the number of arguments, so a test can tell from the value how many were passed.
  uint64_t call_function(const char* name, int count, const char* const* arguments, bool quiet) override {
    asked += name;
    for (int i = 0; i < count; ++i) asked += std::string("[") + arguments[i] + "]";
    asked += quiet ? " quietly;" : ";";
    return count;
  }

  uint64_t evaluate(const std::string& text, bool quiet = false) {
    asked.clear();
    return ut_simple_integer_evaluator(this).evaluate(text.c_str(), quiet);
  }

  // A macro's text is evaluated as a unit: SUM * 2 is (2 + 1) * 2 = 6, not 2 + 1 * 2. K is also a
  // size suffix, but standing alone it is an ordinary name.
  const std::map<std::string, const char*> macros = {{"Y", "2"},    {"SUM", "Y + 1"}, {"SIZE", "4K"},      {"K", "7"},
                                                     {"TO_K", "K"}, {"EMPTY", ""},    {"SELF", "SELF + 1"}};
  std::string asked;
  CapturedMessages messages;
};

std::string near(const std::string& rest) { return "error: parse error: near: \"" + rest + "\"\n"; }

TEST_F(Evaluator, OperatorsBindByPrecedenceAndGroupToTheRight) {
  // Equal operators group from the right: 8 - 2 - 1 is 8 - (2 - 1) = 7, and 16 >> 2 >> 1 is 16 >>
  // 1 = 8. Shift counts wrap at 64, so 1 << 64 is 1. A stray closing parenthesis or colon ends the
  // expression without a message.
  const std::pair<const char*, uint64_t> cases[] = {
      {"2 * 3 + 4", 10},
      {"2 + 3 * 4", 14},
      {"(2 + 3) * 4", 20},
      {"8 - 2 - 1", 7},
      {"16 >> 2 >> 1", 8},
      {"1 < 2 < 3", 0},
      {"1 << 2 + 1", 8},
      {"1 << 64", 1},
      {"-1 >> 63", 1},
      {"-1", UINT64_MAX},
      {"-1 > 0", 1},
      {"-2 * -3", 6},
      {"+2", 2},
      {"!0 + !5", 1},
      {"3 < 1 << 2", 1},
      {"2 <= 2", 1},
      {"2 >= 3", 0},
      {"2 < 2", 0},
      {"2 != 3", 1},
      {"0 == 1 < 0", 1},
      {"6 & 2 == 2", 0},
      {"6 ^ 3 & 5", 7},
      {"1 | 3 ^ 1", 3},
      {"2 | 1 && 4", 1},
      {"1 || 0 && 0", 1},
      {"0 || 2 ? 3 : 4", 3},
      {"1 ? 2 : 3, 9", 9},
      {"0 ? 1 : 0 ? 2 : 3", 3},
      {"1K + 2M + 1G", 0x40200400},
      {"0x10 + 010", 24},
      {"SUM * 2", 6},
      {"SUM + SUM", 6},
      {"SIZE", 4096},
      {"TO_K", 7},
      {"EMPTY + NONE", 0},
      {"5) + 1", 5},
      {"5 : 1", 5},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(evaluate(text), value) << text;
    EXPECT_EQ(messages.take(), "") << text;
  }
}

TEST_F(Evaluator, TheClientIsAskedOnlyForWhatMatters) {
  // In a part that cannot matter, names are not looked up, but functions are still called, with
  // the quiet flag set. Arguments arrive as text: names unexpanded, strings without quotes and
  // with escapes untouched, numbers in signed decimal.
  const std::pair<const char*, const char*> cases[] = {
      {"0 && A", ""},
      {"1 && A", "A;"},
      {"1 || A", ""},
      {"0 || A", "A;"},
      {"1 ? A : B", "A;"},
      {"0 ? A : B", "B;"},
      {"0 && f(A)", "f[A] quietly;"},
      {"f ()", "f;"},
      {R"(f(Y, "a\tb", 1K, 0xFFFFFFFFFFFFFFFF))", "f[Y][a\tb][1024][-1];"},
  };
  for (const auto& [text, expected] : cases) {
    evaluate(text);
    EXPECT_EQ(asked, expected) << text;
  }
  EXPECT_EQ(evaluate("Y + 1", true), 1U);
  EXPECT_EQ(asked, "");
}

TEST_F(Evaluator, AFaultyPartIsReportedAndCountsAsZero) {
  // Twelve arguments are the most a call may have.
  const std::string twelve = "f(1,2,3,4,5,6,7,8,9,10,11,12";
  const struct {
    std::string text;
    uint64_t value;
    std::string message;
  } cases[] = {
      {"", 0, near("")},
      {"1 +", 1, near("")},
      {"(1", 0, near("(1")},
      {"1 2", 0, near("1 2")},
      {"4 / 2", 0, near("4 / 2")},
      {"1 = 1", 0, near("1 = 1")},
      {"0x", 0, near("0x")},
      {"1?2", 0, near("?2")},
      {"1+2*3 4", 0, near("3 4") + near("*3 4") + near("+2*3 4")},
      {"3+\"a\"", 3, near("\"a\"")},
      {"f(1,)", 0, near("f(1,)")},
      {"f(1 2)", 0, near("f(1 2)")},
      {"SELF", 0, "error: parse error: infinite recursion\n" + near("SELF + 1")},
      {twelve + ")", 12, ""},
      {twelve + ",13)", 0, "error: parse error: too many arguments\n" + near(twelve + ",13)")},
  };
  for (const auto& [text, value, message] : cases) {
    EXPECT_EQ(evaluate(text), value) << text;
    EXPECT_EQ(messages.take(), message) << text;
  }
}

// Grouping to the right must not cost stack for each operator. The 100,000 products of 6 and the
// final 1 add up to 600,001.
TEST_F(Evaluator, AChainOfOperatorsMayHaveAnyLength) {
  std::string chain;
  for (int i = 0; i < 100'000; ++i) chain += "2 * 3 + ";
  EXPECT_EQ(evaluate(chain + "1"), 600'001U);
  EXPECT_EQ(messages.take(), "");
}

TEST_F(Evaluator, HostileTextExhaustsNeitherTheStackNorTheLog) {
  EXPECT_EQ(evaluate(std::string(200, '(') + "7" + std::string(200, ')')), 7U);
  for (const char nesting : {'(', '!', '-'}) {
    // Nesting this deep has to be given up with one message, not one for each level left, while
    // the 200 parentheses above still work.
    EXPECT_EQ(evaluate("1 + " + std::string(100'000, nesting) + "1"), 0U);
    EXPECT_EQ(std::ranges::count(messages.take(), '\n'), 1);
  }
  evaluate("1" + std::string(10'000, ','));
  EXPECT_LT(std::ranges::count(messages.take(), '\n'), 100);
}

}  // namespace
