#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shared/libcxxutil/ut_system/invocation.h"
#include "shared/libcxxutil/ut_system/ut_argv.h"
#include "shared/libcxxutil/ut_system/ut_command_line.h"
#include "shared/libcxxutil/ut_system/ut_documents.h"
#include "shared/libcxxutil/ut_system/ut_spawn.h"
#include "shared/owners/scope_exit.h"
#include "tests/shared/libcxxutil/ut_system/fixtures.h"
#include "tests/support/library_string.h"

using namespace std::string_literals;

namespace {

Words split(const char* line, bool dash_first = false, bool decode = false) {
  int argc = -1;
  const OwnedArgv argv(ut_split_command_line(line, &argc, dash_first, decode));
  EXPECT_EQ(argc, count_arguments(argv.get()));
  return words_of(argv.get());
}

// "application|line|directory", with '-' for what is absent.
std::string describe(const std::optional<Invocation>& invocation) {
  if (!invocation) return "refused";
  return invocation->application.value_or("-") + '|' + invocation->line + '|' + invocation->directory.value_or("-");
}

std::string invoke(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  return describe(invocation_from_argv(argv.front(), argv.data()));
}

TEST(SplitCommandLine, FollowsQuotesAndEscapes) {
  const struct {
    const char* line;
    Words plain;
    Words decoded;
  } cases[] = {
      {R"(a "b c" 'd"e' f\ g)", {"a", "b c", "d\"e", "f\\ g"}, {"a", "b c", "d\"e", "f g"}},
      {"", {}, {}},
      {" a\t b \t", {"", "a", "b"}, {"", "a", "b"}},
      {R"(a""b '' "open end)", {"ab", "", "open end"}, {"ab", "", "open end"}},
      {R"("\"" \101\x42 z\)", {"\\\"", "\\101\\x42", "z\\"}, {"\"", "AB", "z\\"}},
  };
  for (const auto& [line, plain, decoded] : cases) {
    EXPECT_EQ(split(line), plain) << line;
    EXPECT_EQ(split(line, false, true), decoded) << line;
  }
  EXPECT_EQ(split("prog x", true), (Words{"-prog", "x"}));
}

TEST(SplitCommandLine, ToAListDecodesAndGivesNullForNoWords) {
  const std::unique_ptr<UTStringList> list(ut_split_command_line_to_list(R"(sh a\ b)", true));
  UTString joined;
  list->join("|", &joined);
  EXPECT_EQ(joined.view(), "-sh|a b");
  EXPECT_EQ(ut_split_command_line_to_list("", true), nullptr);
}

TEST(SplitRegisteredCommand, TakesOnlyDoubleQuotes) {
  const std::pair<const char*, Words> cases[] = {
      {R"(C:\Users\O'Brien\browser.exe %1)", {R"(C:\Users\O'Brien\browser.exe)", "%1"}},
      {R"("C:\Program Files\web\" -url="%1" '-x y')", {R"(C:\Program Files\web\)", "-url=%1", "'-x", "y'"}},
      {" \ta\\\"b c\" b\"\"c \"\" \t", {R"(a\b c)", "bc", ""}},
      {R"(a "open end)", {"a", "open end"}},
      {" \t", {}},
  };
  for (const auto& [command, words] : cases) EXPECT_EQ(split_registered_command(command), words) << command;
}

TEST(Argv, InsertsCopiesOnlyAtPositionsThatExist) {
  const char* const texts[] = {"a", "b", nullptr};
  char** argv = ut_argv_dup(texts, 2);
  int argc = 2;
  ut_argv_insert(&argv, &argc, 2, "last");
  ut_argv_insert_all(&argv, &argc, 1, texts);
  for (const int outside : {-1, 6}) ut_argv_insert(&argv, &argc, outside, "never");
  ut_dash_prefix(argv);
  EXPECT_EQ(words_of(argv), (Words{"-a", "a", "b", "b", "last"}));
  EXPECT_EQ(argc, 5);
  ut_argv_free(argv);
}

TEST(Argv, RemovesWithoutFreeing) {
  char text[] = "x\0-o\0out\0y\0-o";
  char* entries[] = {text, text + 2, text + 5, text + 9, text + 11, nullptr};
  char** argv = entries;
  int argc = 5;
  EXPECT_EQ(take_string(ut_argv_take_option(&argv, &argc, "-o")), "out");
  EXPECT_EQ(take_string(ut_argv_take_option(&argv, &argc, "-o")), "<null>");
  EXPECT_TRUE(ut_argv_remove_value(&argv, &argc, "y"));
  EXPECT_FALSE(ut_argv_remove_value(&argv, &argc, "y"));
  ut_argv_remove(&argv, &argc, argc);
  EXPECT_EQ(words_of(argv), (Words{"x", "-o"}));
  EXPECT_EQ(argc, 2);
}

TEST(Invocation, QuotesWhatTheChildWouldTakeApart) {
  EXPECT_EQ(invoke({"tool", "a b", "c\"d", "e\\", "f&g"}), R"(tool.exe|"tool.exe" "a b" "c\"d" e\ "f&g"|-)");
  EXPECT_EQ(invoke({"t.com", "", "x y\\", R"(a\"b\c)", "|%"}), R"(t.com|"t.com" "" "x y\\" "a\\\"b\c" |%|-)");
  EXPECT_EQ(invoke({}), "refused");
  const ScopedValue plain_ampersands(ut_quote_ampersand, 0);
  EXPECT_EQ(invoke({"tool", "f&g"}), R"(tool.exe|"tool.exe" f&g|-)");
}

TEST(Invocation, KeepsTheInterpreterFromActingOnArguments) {
  const ScopedVariable interpreter("COMSPEC", "cmd.exe");
  EXPECT_EQ(invoke({"a.BAT", "x&y", "p|q", "(", "z", "a,b", "c;d", "e=f"}),
            R"(cmd.exe|cmd.exe /c ""a.BAT" "x&y" "p|q" "(" z "a,b" "c;d" "e=f""|-)");
  EXPECT_EQ(invoke({"a.cmd", ">f", "^"}), R"(a.cmd|"a.cmd" ">f" "^"|-)");
  for (const char* program : {"a.bat", "a.cmd"})
    for (const char* argument : {"\"&calc", "%PATH%", "a\nb", "a\rb"})
      EXPECT_EQ(invoke({program, argument}), "refused");
  EXPECT_EQ(invoke({"a\"&calc&\".bat"}), "refused");
}

TEST(Invocation, ReadsShellLikeLines) {
  const ScopedVariable interpreter("COMSPEC", "cmd.exe");
  const std::pair<const char*, const char*> cases[] = {
      {"\t prog 'a b'", R"(-|prog.exe "a b"|-)"},
      {R"('my prog'glued  x)", R"(-|"my prog.exe"  x|-)"},
      {R"(cd  'C:\my temp' ; prog 'a')", R"(-|prog.exe 'a'|C:\my temp)"},
      {"cd dir;prog.com", "-|prog.com|dir"},
      {"run.bat x", "-|cmd.exe /c run.bat x|-"},
      {R"("a b.bat" "x")", R"(-|cmd.exe /c ""a b.bat" "x""|-)"},
      {"", "refused"},
      {"cd dir prog", "refused"},
      {"cd dir ; ", "refused"},
      {"\"prog x", "refused"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(describe(invocation_from_shell_line(line)), expected) << line;
}

TEST(Invocation, EnvironmentAdditionsComeFirstAndReplaceNothing) {
  UTStringList names;
  UTStringList values;
  names.split(" ", "B A");
  values.split(" ", "1 2");
  EXPECT_EQ(environment_block(names, &values, "A=old\0C=3\0"), "B=1\0A=2\0A=old\0C=3\0\0"s);
  EXPECT_EQ(environment_block(names, nullptr, nullptr), "B=\0A=\0\0"s);
}

TEST(CommandLine, SingleQuotesBecomeDoubleOnes) {
  EXPECT_EQ(take_string(ut_single_to_double_quotes(R"(echo 'a "b"' "it's" \'x)")), R"(echo "a \"b\"" "it's" \'x)");
}

TEST(CommandLine, IsTooLongFrom32000Characters) {
  EXPECT_FALSE(ut_command_line_too_long(std::string(31999, 'x').c_str()));
  EXPECT_TRUE(ut_command_line_too_long(std::string(32000, 'x').c_str()));
  EXPECT_FALSE(ut_command_line_too_long(nullptr));
}

TEST(CommandLine, FindsTheInterpreter) {
  const struct {
    const char* comspec;
    const char* system_root;
    const char* windir;
    std::string interpreter;
  } cases[] = {
      {"my.exe", "R:", "W:", "my.exe"},
      {nullptr, "R:", "W:", R"(R:\system32\cmd.exe)"},
      {nullptr, nullptr, "W:", R"(W:\system32\cmd.exe)"},
      {nullptr, nullptr, nullptr, R"(C:\windows\system32\cmd.exe)"},
  };
  for (const auto& [comspec, system_root, windir, interpreter] : cases) {
    const ScopedVariable variables[] = {{"COMSPEC", comspec}, {"SYSTEMROOT", system_root}, {"WINDIR", windir}};
    EXPECT_EQ(take_string(ut_cmd_exe_line("a/b /x")), interpreter + R"( /c 'a\\b /x')");
    EXPECT_EQ(take_string(ut_cmd_exe_line("a/b \"/x\"")), interpreter + R"( /c a\b "/x")");
  }
}

TEST(Command, ArgumentsCanBeEditedWithTheirOwnTexts) {
  UTCommand command;
  EXPECT_FALSE(command.execute());
  command.appendArg("b");
  command.insertArg("a", 0);
  command.appendArg(command.getProgram());
  command.replaceArg(command.getProgram(), 0);
  command.replaceArg("never", 3);
  command.appendArg(nullptr);
  command.setArgv(command.getArgv(nullptr) + 1, -1);
  int argc = 0;
  EXPECT_EQ(words_of(command.getArgv(&argc)), (Words{"b", "a"}));
  EXPECT_EQ(argc, 2);
}

}  // namespace
