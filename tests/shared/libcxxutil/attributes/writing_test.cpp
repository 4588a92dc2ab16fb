/*
 * Writes a small attribute tree to a scratch file and compares the text, in the nested form and in
 * the flat one. The fixture's constructor fills the tree before each test, and written() returns
 * the text of whatever the tree holds by then. The nested form is also read again and compared
 * with a snapshot taken beforehand.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "shared/viewpath/viewpath.h"
#include "tests/shared/libcxxutil/attributes/database_fixture.h"

namespace {

class Writing : public DatabaseTest {
 protected:
  Writing() {
    database->setInt32("port", 5);
    AttributeNode* child = database->addChild("a");
    child->setStr("x", "y\t");
    child->setInt32List("l", 1);
    child->appendToInt32List("l", -2);
    child->addChild("b c")->setInt64("it's", 0x100000000);
  }

  // Carriage returns are dropped so that one expected text fits either kind of line end.
  std::string written() {
    EXPECT_TRUE(database->write("out"));
    std::string text = scratch.read("out");
    std::erase(text, '\r');
    return text;
  }
};

TEST_F(Writing, TheNestedForm) {
  EXPECT_EQ(written(), R"(port = 5
a {
    x = "y\t"
    l = { 1, -2 }
    "b c" {
        "it\'s" = 0x100000000
    }
}
)");
}

TEST_F(Writing, TheFlatForm) {
  database->setFlatMode(true);
  database->setStr("none", nullptr);
  EXPECT_EQ(written(), "port=5\nnone=\"\"\na.x=\"y\t\"\na.l=...\na.b c.it's=0x100000000\n");
}

TEST_F(Writing, TheNestedFormReadsBackAsTheSameTree) {
  AttributeNode* unnamed = database->addChild(nullptr);
  // In text mode on Windows a \x1A byte ends the input, so an unescaped one would lose the words
  // after it.
  unnamed->setStr("text", "\t\"\\'\1\r\n# %s \xE9 \x1A and after");
  unnamed->setInt32("two\r\nlines", 1);
  unnamed->setStrList("texts", "a");
  unnamed->appendToStrList("texts", "\", \"");
  unnamed->setInt32("least", INT32_MIN);
  unnamed->setInt64("negative", -2);
  database->addChild(nullptr);
  database->addChild("end\x1A of file")->setInt32("inside", 1);
  const std::string original = tree();

  written();
  reset().setIntLists(true);
  EXPECT_TRUE(database->read("out"));
  EXPECT_EQ(tree(), original);
}

TEST_F(Writing, TheHookRunsBeforeEachNode) {
  // The prefix is null for the root and empty for its child; one level deeper it is the
  // indentation, or in flat mode the path "a".
  hooks.onWrite = [](void*, std::FILE* stream, const char* prefix, bool flat) {
    std::fprintf(stream, "<%s%s>", flat ? "flat " : "", prefix ? prefix : "root");
  };
  reset().addChild("a")->addChild("b")->setInt32("n", 1);
  EXPECT_EQ(written(), "<root><>a {\n<    >    b {\n        n = 1\n    }\n}\n");
  database->setFlatMode(true);
  EXPECT_EQ(written(), "<flat root><flat ><flat a>a.b.n=1\n");
}

TEST_F(Writing, FailureIsReportedOnlyOnceTheFileIsOpen) {
  EXPECT_FALSE(database->write("absent/out"));
  EXPECT_EQ(messages.take(), "");

  scratch.write("out", "");
  // Opening for reading makes the open succeed and the writing fail, which is why the file has to
  // exist beforehand.
  hooks.open = [](void*, const char* path, const char*) { return V_fopen(path, "rb"); };
  EXPECT_FALSE(database->write("out"));
  EXPECT_EQ(messages.take(), "error: failed when writing out\n");
}

}  // namespace
