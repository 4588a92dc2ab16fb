// Files that would take the host's stack, memory or time if nothing stopped them, and large ones that must still work.

#include <string>

#include <gtest/gtest.h>

#include "tests/shared/libcxxutil/attributes/database_fixture.h"

namespace {

std::string repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// Defines M1 to M<levels>, each as `body` with every '@' standing for the macro before it.
std::string macro_chain(const std::string& body, int levels) {
  std::string lines = "%define M0 " + std::string(200, '0') + "\n";
  for (int i = 1; i <= levels; ++i) {
    lines += "%define M" + std::to_string(i) + " ";
    for (const char c : body) lines += c == '@' ? "M" + std::to_string(i - 1) : std::string(1, c);
    lines += "\n";
  }
  return lines;
}

class HostileInput : public DatabaseTest {
 protected:
  void expectRefused(const std::string& contents, const std::string& complaint) {
    SCOPED_TRACE(contents.substr(contents.size() - 20));
    reset();
    EXPECT_FALSE(read(contents + "\nafter = 1"));
    EXPECT_NE(messages.take().find(complaint), std::string::npos);
  }
};

TEST_F(HostileInput, NestingEndsAtAGenerousDepth) {
  EXPECT_TRUE(read(repeated("a {", 200) + repeated("}", 200)));
  expectRefused(repeated("{", 100'000), "line 1: parse error: ");
  expectRefused(repeated("a.", 100'000), "line 1: parse error: ");
  expectRefused(macro_chain("${@}", 5000) + "x = ${M5000}", "macro recursion detected");
  expectRefused(macro_chain("@", 5000) + "x = \"$M5000\"", "macro recursion detected");
}

TEST_F(HostileInput, MacrosThatMultiplyEndTheRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"${@} = 1 ${@}", "${M60} = 1"},
      {"@ @", "x = \"$M60\""},
      {"@ + @", "%if M60\n%endif"},
  };
  for (const auto& [body, use] : cases) {
    expectRefused(macro_chain(body, 60) + use, ", line 62: error: macro recursion detected for: \"M");
    EXPECT_EQ(database->getStr("x", nullptr), nullptr);
    EXPECT_FALSE(database->hasAttribute("after"));
  }
}

TEST_F(HostileInput, IncludesThatMultiplyEndTheRead) {
  expectRefused("%include \"f\"\n%include \"f\"", "could not open \"f\"");

  // Every branch of this tree spells the file's path in its own way.
  scratch.makeDirectory("d");
  database->defineMacro("DEPTH", "0");
  EXPECT_FALSE(read(R"(%if DEPTH < 20
%eval DEPTH DEPTH + 1
%include "./f"
%include "d/../f"
%eval DEPTH DEPTH - 1
%endif
#)" + std::string(40'000, '-')));
}

TEST_F(HostileInput, ManyFilesAndAMuchUsedTemplateAreReadWhole) {
  constexpr int kCount = 600;
  const std::string comment = "#" + std::string(30'000, '-') + "\n";
  scratch.write("chip", comment + "${NAME}.id = 1");
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "c" + std::to_string(i);
    scratch.write("d/" + name + ".cfg", comment + "%define NAME " + name + "\n%include \"../chip\"");
  }
  EXPECT_TRUE(read("%include_many \"d/*.cfg\""));
  EXPECT_EQ(database->countChildren(false), kCount);
}

// Anything that took the square of these sizes would outlast the test's time limit.
TEST_F(HostileInput, LargeFilesAreReadWhole) {
  constexpr int kCount = 100'000;
  std::string contents = "%define BODY text += \"" + std::string(100, 'x') + "\"\n";
  for (int i = 0; i < kCount; ++i) contents += "a" + std::to_string(i) + " = 1 ${BODY}\n";
  contents += "unclosed = \"" + repeated("${", 5 * kCount) + "\"";
  EXPECT_TRUE(read(contents));
  EXPECT_EQ(database->attributeCount(), kCount + 2);
  EXPECT_EQ(std::string_view(database->getStr("text", "")).size(), 100U * kCount);
}

}  // namespace
