/*
 * Feeds short scripts of directives and text to a preprocessor and compares the surviving text,
 * the resulting macros and the printed messages. The preprocessor looks names up through an outer
 * table and hooks that tests change while it is in use. Macros and open conditionals carry over
 * between runs within a test, so table rows depend on their order and have to close what they
 * open. Taking the messages also empties them, which separates the rows.
 */
#include "shared/libcxxutil/preprocessor/preprocessor.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgen/concat.h"
#include "tests/support/captured_messages.h"
#include "tests/support/scratch_directory.h"

namespace {

class Preprocessor : public testing::Test {
 protected:
  // Takes lines that ';' separates, and returns those that are no directives and are not skipped.
  std::string run(const std::string& script) {
    std::string kept;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line, ';');) {
      // Directives go in even while text is skipped, since the preprocessor has to see nested
      // conditionals and the %endif that ends the skipping.
      if (line.starts_with('%')) {
        preprocessor.process_directive(line.c_str());
      } else if (!preprocessor.is_skipping()) {
        kept += line;
      }
    }
    return kept;
  }

  uint64_t evaluate(const std::string& text) {
    return ut_simple_integer_evaluator(&preprocessor).evaluate(text.c_str(), false);
  }

  const char* macro(const char* name) { return preprocessor.lookup(name, false); }

  // Members are destroyed in reverse order, so the preprocessor goes before the table and hooks it
  // points to, and what it reports on destruction can still be captured.
  CapturedMessages messages;
  ut_macro_table outer;
  ut_simple_preprocessor_hooks hooks;
  simple_preprocessor preprocessor{'%', &outer, &hooks};
};

// Conditions that cannot matter are not evaluated: the undefined U after a taken branch, or inside
// a skipped %if, would otherwise print an error. The last row needs the D that the row before it
// defined; the skipped %undef must leave it alone.
TEST_F(Preprocessor, OnlyTheFirstTrueBranchCountsAndTheOthersAreQuiet) {
  const std::pair<const char*, const char*> cases[] = {
      {"%if 1;a;%elif U;b;%else;c;%endif;d", "ad"},
      {"%if 0;a;%elsif 0;b;%elseif 2;c;%elif 1;d;%else;e;%endif", "c"},
      {"%if 0;a;%else;b;%elif 1;c;%endif", "b"},
      {"%if 0;%if U;a;%elif U + 1;b;%else;c;%endif;d;%else;e;%endif", "e"},
      {"%define D;% \tifdef D;a;%endif;%ifdef U;b;%else;c;%endif", "ac"},
      {"%if 0;%define X;%eval X 1;%undef D;%error no;%endif;%if defined(D) && !defined(X);a;%endif", "a"},
  };
  for (const auto& [script, kept] : cases) {
    EXPECT_EQ(run(script), kept) << script;
    EXPECT_EQ(messages.take(), "") << script;
  }
}

// A stray directive changes nothing, so text after a second %else is kept too and gives "ab". A
// condition that cannot be evaluated counts as false. Extra tokens are reported but the directive
// still takes effect: "%undef D # x" removes the D of the row before. Unknown directives are
// reported even while skipping.
TEST_F(Preprocessor, MistakesAreReportedAndProcessingGoesOn) {
  const struct {
    const char* script;
    const char* kept;
    const char* message;
  } cases[] = {
      {"%elsif 1;a", "a", "error: unexpected directive: elif\n"},
      {"%else;a", "a", "error: unexpected directive: else\n"},
      {"%endif;a", "a", "error: unexpected directive: endif\n"},
      {"%if 0;%else;a;%else;b;%endif", "ab", "error: unexpected directive: else\n"},
      {"%if;a;%endif", "", "error: parse error: near: \"\"\n"},
      {"%if 1 # x;a;%endif", "", "error: parse error: near: \" 1 # x\"\n"},
      {"%if U;a;%endif", "", "error: macro not defined(U) ...\n"},
      {"%define D;%ifdef D E;a;%endif", "a", "error: Unexpected token(s): E\n"},
      {"%undef D # x;%ifdef D;a;%endif", "", "error: Unexpected token(s): # x\n"},
      {"%if 0;%Define %n;%endif", "", "error: illegal directive: \"%Define %n\"\n"},
      {"%error 100%s \t;a", "a", "error:  100%s\n"},
      {"%warning w;%info i;%echo e", "", "warning:  w\ninfo:  i\ninfo:  e\n"},
  };
  for (const auto& [script, kept, message] : cases) {
    EXPECT_EQ(run(script), kept) << script;
    EXPECT_EQ(messages.take(), message) << script;
  }
}

TEST_F(Preprocessor, OnlyTheInnermostUnclosedConditionalIsReported) {
  {
    // The report comes from the destructor, so this block has to end before the messages are
    // taken.
    simple_preprocessor other('#', nullptr, nullptr);
    EXPECT_TRUE(other.process_directive("#if 1"));
    EXPECT_TRUE(other.process_directive("#ifdef X"));
  }
  EXPECT_EQ(messages.take(), "error: unclosed if or ifdef, opened on line:\n\t\"#ifdef X\".\n");
}

TEST_F(Preprocessor, DefinitionsLoseTheirCommentsButKeepTheirQuotes) {
  // %eval stores its result as unsigned 64-bit hex, so 2+3 becomes 0x5 and 0-1 wraps to all ones.
  // A macro without a value is an empty string, not null.
  run("%define A 1 # one;%define\tB  \"x # y\" ;%define C;%eval D 2+3 # five;%eval E 0-1");
  EXPECT_STREQ(macro("A"), "1");
  EXPECT_STREQ(macro("B"), "\"x # y\"");
  EXPECT_STREQ(macro("C"), "");
  EXPECT_STREQ(macro("D"), "0x5");
  EXPECT_STREQ(macro("E"), "0xffffffffffffffff");
  EXPECT_EQ(messages.take(), "");
}

TEST_F(Preprocessor, OwnMacrosHideOuterOnesWhichHideTheHooks) {
  hooks.isDefined = [](void*, const char* name) { return *name == 'H'; };
  hooks.getValue = [](void*, const char*) { return "hooked"; };
  EXPECT_STREQ(macro("H"), "hooked");
  EXPECT_EQ(macro("U"), nullptr);
  outer.define("H", "outer");
  run("%define H own");
  EXPECT_STREQ(macro("H"), "own");
  // %undef reaches only the preprocessor's own table, so the outer H shows again and survives the
  // second %undef.
  run("%undef H;%undef H");
  EXPECT_STREQ(macro("H"), "outer");
}

TEST_F(Preprocessor, AnIncludeIsPendingUntilTheNextDirective) {
  const std::pair<const char*, const char*> cases[] = {
      {"%include \"a\"", "a"},    {"%include x <b c> y", "b c"}, {"%include <\"d\">", "d"},
      {"%include \"\"", nullptr}, {"%include_many<*.e>", "*.e"}, {"%include <>", nullptr},
      {"%include \"f", nullptr},  {"%include g", nullptr},       {"include \"h\"", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& [line, path] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(preprocessor.process_directive(line), path != nullptr);
    // A rejected line also clears the request of the line before it; otherwise the row with the
    // empty path would still show d.
    EXPECT_STREQ(preprocessor.include_pending() ? preprocessor.include_path() : nullptr, path);
    EXPECT_EQ(preprocessor.is_include_many(), path && *path == '*');
    EXPECT_EQ(messages.take().starts_with("error: illegal directive: "), path == nullptr);
  }
}

TEST_F(Preprocessor, BuiltInFunctions) {
  const ScratchDirectory scratch;
  preprocessor.define("FILE", scratch.write("there", "").c_str());
  run("%define TEN 0xA;%define ZERO 0;%define EMPTY;%define CPU stm32f4;%define FAMILY stm32");
  // TEN is 0xA and so equals 10 by value. For streq one match among the later arguments is enough,
  // and an undefined x among them is no error.
  for (const char* holds :
       {"defined(EMPTY)", "definedtoval(TEN, 10)", "defined_to_val(ZERO, \"0x0\")", "istrue(TEN)", "is_true(TEN)",
        "notempty(ZERO)", "streq(CPU, x, \"stm32f4\")", "streq(CPU, CPU)", "strpref(CPU, FAMILY)",
        "strprefix(CPU, x, stm)", "fileexists(\"${FILE}\")", "file_exists(\"${FILE}\")"}) {
    EXPECT_EQ(evaluate(holds), 1U) << holds;
  }
  for (const char* fails :
       {"defined(U)", "definedtoval(U, 0)", "definedtoval(TEN, 11)", "istrue(ZERO)", "istrue(U)", "notempty(EMPTY)",
        "streq(CPU, FAMILY, STM32F4)", "strpref(FAMILY, CPU)", "fileexists(\"${FILE}x\")", "0 && streq(U, U)"}) {
    EXPECT_EQ(evaluate(fails), 0U) << fails;
  }
  EXPECT_EQ(messages.take(), "");

  // A failing call gives 0 and the sum goes on, so the messages come in the order of the calls.
  EXPECT_EQ(evaluate("streq(U, U) + defined() + defined(TEN, TEN) + strpref(CPU) + size(TEN)"), 0U);
  EXPECT_EQ(messages.take(),
            "error: macro not defined(U) ...\nerror: too many arguments defined\nerror: too many arguments defined\n"
            "error: too few arguments strpref\nerror: unknown function: size\n");
}

TEST_F(Preprocessor, TheOutsideIsReachedOnlyThroughTheHooks) {
  EXPECT_EQ(evaluate("env(NUMBER_OF_PROCESSORS) + eval_cmd(\"echo 7\")"), 0U);
  // name + 1 turns V0x10 into 0x10, which is 16, and command + 5 turns "echo 7" into 7, so the sum
  // is 23.
  hooks.getValue = [](void*, const char* name) { return name + 1; };
  hooks.runCommand = [](void*, const char* command, int) { return gen_strdup(command + 5); };
  EXPECT_EQ(evaluate("env(V0x10) + eval_cmd(\"echo 7\")"), 23U);
}

TEST_F(Preprocessor, MacrosInPathsAreReplaced) {
  run("%define __DIR__ /here;%define __TOOLS_DIR__ /tools;%define __TOOLS_DEFAULTS_DIR__ /defaults;"
      "%define __TARGET_DIR__ /target;%define __QUIRN_TARGET_DIR__ /ide;%define __QUIRN_DIR__ /secret;"
      "%define A ${B}/${B};%define B ${__DIR__}b;%define Xy z;%define N y");
  // Values are expanded in turn: ${A} gives ${B}/${B}, and B gives /hereb. Inner names go first,
  // so ${X${N}} becomes ${Xy} and then z. Unknown names, $A without braces and an unclosed ${
  // stay, without a message.
  const std::pair<const char*, const char*> cases[] = {
      {"${__DIR__}/x", "/here/x"},
      {"${A}/${U}/$A/${", "/hereb//hereb/${U}/$A/${"},
      {"${X${N}}", "z"},
      {"${__OS_DIR__}${__TARGET_DIR__}", "${__OS_DIR__}/target"},
      {"${__TOOLS_DIR__}${__TOOLS_DEFAULTS_DIR__}${__QUIRN_TARGET_DIR__}", "/tools/defaults/ide"},
      {"${__QUIRN_DIR__}/x", "QUIRN_DIR_WAS_USED_THIS_IS_BAD_DO_NOT_USE_THIS/x"},
      {"a/_QUIRN_DIR", "a/QUIRN_DIR_WAS_USED_THIS_IS_BAD_DO_NOT_USE_THIS"},
      {"${__QUIRN_DEFAULTS_DIR__}", "MACRO_QUIRN_DEFAULTS_DIR_WAS_USED_THIS_IS_BAD_DO_NOT_USE_THIS"},
  };
  for (const auto& [path, result] : cases) EXPECT_EQ(preprocessor.substitute_dirs(path), result);
  EXPECT_EQ(messages.take(), "");
}

TEST_F(Preprocessor, APathThatNeverSettlesIsGivenUp) {
  run("%define SELF ${SELF};%define __DIR__ /${__DIR__}${__DIR__};%define M0 x");
  // Each new macro holds the previous one twice, so M40 stands for 2^40 copies of x. It has no
  // cycle, yet it is given up like one and the path comes back unchanged.
  for (int i = 1; i <= 40; ++i) {
    const std::string previous = "${M" + std::to_string(i - 1) + "}";
    preprocessor.define(("M" + std::to_string(i)).c_str(), (previous + previous).c_str());
  }
  for (const std::string path : {"a/${SELF}", "${__DIR__}", "${M40}"}) {
    EXPECT_EQ(preprocessor.substitute_dirs(path), path);
    EXPECT_TRUE(messages.take().starts_with("error: macro recursion detected for: \"")) << path;
  }
}

}  // namespace
