/*
 * Tests how text files become an attribute tree: values, dotted names, blocks, macros, includes
 * and errors. Each read adds to the tree already in the database, so a test that needs an empty
 * one calls reset first. A read's result, the database's error flag and the messages are checked
 * separately, because they do not always agree: a read can succeed with errors noted, or fail
 * without a message. The last test counts heap blocks to show that nothing is left allocated.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shared/indconfig/install_dirs.h"
#include "tests/shared/libcxxutil/attributes/database_fixture.h"
#include "tests/support/counting_allocator.h"

namespace {

using namespace std::string_literals;

constexpr const char* kChipFile = R"(%define BASE 0x40023C00
stm32_chips {
  f4 {
    dev_id = 0x413; reg_base = ${BASE}; eeprom = no; cpu_name = "F4 $BASE"
    geometry { { count = 4 size = "16KB" } { count = 1 size = 65536 } }
  }
})";

std::string parse_error(const std::string& where, const std::string& message) {
  return "error: \"f\", " + where + ": parse error: " + message + "\n";
}

class Reading : public DatabaseTest {
 protected:
  using Cases = std::initializer_list<std::pair<const char*, const char*>>;

  void expectTrees(Cases cases, void (AttributeDatabase::*option)(bool) = nullptr) {
    for (const auto& [contents, expected] : cases) {
      SCOPED_TRACE(contents);
      reset();
      // Options are set before the read, since they change how values are parsed.
      if (option) (*database.*option)(true);
      EXPECT_TRUE(read(contents));
      EXPECT_EQ(tree(), expected);
      EXPECT_FALSE(database->hadErrors());
      EXPECT_EQ(messages.take(), "");
    }
  }
};

TEST_F(Reading, ASecondFileMergesIntoTheFirst) {
  ASSERT_TRUE(read(kChipFile));
  // The pointer is used again after the second read, which must merge into this same node and not
  // replace it.
  AttributeNode* f4 = database->findChildPath("stm32_chips", "f4");
  ASSERT_NE(f4, nullptr);
  // The unquoted macro becomes a number, 0x40023C00 being 1073888256; inside quotes its spelling
  // is kept.
  EXPECT_EQ(describe(*f4),
            "dev_id=1043 reg_base=1073888256 eeprom=0 cpu_name='F4 0x40023C00' "
            "geometry{{count=4 size='16KB'} {count=1 size=65536}}");
  EXPECT_EQ(f4->requireInt32("x", -1), -1);
  EXPECT_EQ(messages.take(), "warning: \"f:stm32_chips.f4\": is missing required int32 attribute \"x\"\n");
  EXPECT_STREQ(GenString(f4->getPath(false)).get(), "stm32_chips.f4");

  // dev_id is replaced and cpu_name extended, while a block without a name has nothing to match
  // and becomes another child.
  ASSERT_TRUE(read("stm32_chips.f4 { dev_id = 1 cpu_name += \"!\" geometry { {} } }", "second"));
  EXPECT_EQ(describe(*f4),
            "dev_id=1 reg_base=1073888256 eeprom=0 cpu_name='F4 0x40023C00!' "
            "geometry{{count=4 size='16KB'} {count=1 size=65536} {}}");
  // After the merge from a second file the path is expected without the file name that the warning
  // above still carried.
  EXPECT_STREQ(GenString(f4->getPath(true)).get(), "stm32_chips.f4");
}

TEST_F(Reading, Values) {
  // Words are matched by their beginning and in any case, so OFFSET is off. A leading zero means
  // octal: 010 is 8, and 08 stops before the 8 and gives 0. Without the size option the letters
  // after 16 are dropped. Using += on an integer does not sum but adds another record.
  expectTrees({
      {"a = no b = Nothing c = False d = OFFSET", "a=0 b=0 c=0 d=0"},
      {"a = yesterday b = ON c = trueish d = \"yes\"", "a=1 b=1 c=1 d='yes'"},
      {"a = 0x10 b = 010 c = 08 d = 16KB", "a=16 b=8 c=0 d=16"},
      {"a = -5 b = - 5 c = 0xFFFFFFFF d = -0xFFFFFFFF", "a=-5 b=-5 c=-1 d=1"},
      {"a = 4294967296 b = -4294967296 c = 99999999999999999999", "a=4294967296L b=-4294967296L c=-1L"},
      {"a = 2 a += 1 a += 4294967296", "a=2 a=1 a=4294967296L"},
      {"a += \"a\" a += \"b\" b = 1 b += \"c\"", "a='ab' b='c'"},
      {"a = 1 a = { \"x\"\n, \"y\"\n} a += { \"z\" }", "a=['x' 'y' 'z']"},
  });
  // 4096M is 4096 * 1048576 = 4294967296 and needs an int64, and G is not a known suffix. The long
  // hex number is 2^54 + 1; times 1024 it wraps past 2^64 to 1024.
  expectTrees({{"a = 4K b = 1mB c = 4096M d = -2k e = 1G", "a=4096 b=1048576 c=4294967296L d=-2048 e=1"},
               {"a = 0x40000000000001K", "a=1024L"}},
              &AttributeDatabase::setSizeSuffixes);
  expectTrees({{"a = { 9 } a = { -1, 0x2 } a += { 010, - 2 } b = { \"x\" }", "a=[-1 2 8 -2] b=['x']"}},
              &AttributeDatabase::setIntLists);
  // In flat mode values stay as text, and even an opening brace is just a value.
  expectTrees({{"a.b = 0x10 c = no d = { e = \"x y\" e += z", "a{b='0x10' c='no' d='{' e='x yz'}"}},
              &AttributeDatabase::setFlatMode);
}

TEST_F(Reading, DotsSelectForTheRestOfTheirLine) {
  // In the first case d joins c in a.b, and the line break returns e to the top. A block opened
  // after dots lasts until its brace instead: in the second case d is still in b on the next line.
  // Once the brace closes, the dotted selection ends too, so d in the third case belongs to a.
  expectTrees({
      {"a.b.c = 1; d = 2\ne = 3", "e=3 a{b{c=1 d=2}}"},
      {"a.b { c = 1\n d = 2 } e = 3", "e=3 a{b{c=1 d=2}}"},
      {"a { b.c { } d = 1 }", "a{d=1 b{c{}}}"},
      {"a.name =\n%define LATER 1\n# a comment that takes the name's place\n${LATER} b = 2", "b=2 a{name=1}"},
      {"%define EMPTY\na.b = 1 ${EMPTY}\nc = 2", "c=2 a{b=1}"},
      {"\"a.b\" { \"x\\ty\" = 1 } 1/2 = 3", "1/2=3 a.b{x\ty=1}"},
      {"a = 1\rdev_id = 2\r\nb = 3", "a=1 dev_id=2 b=3"},
  });
}

TEST_F(Reading, AParseErrorFailsTheReadAndKeepsWhatCameBefore) {
  const std::string here = "line 2";
  const std::string end = "At end of source";
  const struct {
    std::string contents;
    std::string where;
    const char* message;
    bool int_lists = false;
  } cases[] = {
      {"}", here, "unexpected '}'"},
      {"a {", end, "expected '}'"},
      {"x\n= 1", here, "unexpected end of line"},
      {"x , 1", here, "unknown operator sequence \",\" "},
      {"x %sn", here, "unknown operator sequence \"%\" "},
      {"x word", here, "unknown operator sequence \"wo\" "},
      {"= 1", here, "empty attribute name"},
      {"x =", end, "empty attribute value"},
      {"x = falsehood", here, ""},
      {"x = 0x", here, ""},
      {"x = -\n1", here, "unexpected end of line"},
      {"x = {\n\"a\" }", here, "unexpected end of line"},
      {"x = { \"a\",\n\"b\" }", here, "unexpected end of line"},
      {"x = {}", here, "expected a string"},
      {"x = { 1 }", here, "expected a string"},
      {"x = { \"a\" \"b\" }", here, "expected '}'"},
      {"x = { \"a\"", end, "expected '}'"},
      {"x = {}", here, "expected an integer or string", true},
      {"x = { 1, \"a\" }", here, "expected an integer", true},
      {"x = { -\n1 }", here, "unexpected end of line", true},
  };
  for (const auto& [contents, where, message, int_lists] : cases) {
    SCOPED_TRACE(contents);
    reset().setIntLists(int_lists);
    EXPECT_FALSE(read("before = 1\n" + contents + (where == end ? "" : "\nafter = 1")));
    EXPECT_EQ(messages.take(), parse_error(where, message));
    EXPECT_TRUE(database->hadErrors());
    EXPECT_TRUE(database->hasAttribute("before"));
    EXPECT_FALSE(database->hasAttribute("after"));
  }
}

TEST_F(Reading, KeepGoingDropsOnlyTheRestOfTheLine) {
  database->keepGoing = true;
  // The read succeeds although errors were noted. The faulty line had already created b, and a
  // stays open, so kept lands in a.
  EXPECT_TRUE(read("a { b.x = ? dropped = 1\n lonely\n kept = 1"));
  EXPECT_EQ(tree(), "a{kept=1 b{}}");
  EXPECT_TRUE(database->hadErrors());
  EXPECT_EQ(messages.take(), parse_error("line 1", "") + parse_error("line 2", "unexpected end of line") +
                                 parse_error("At end of source", "expected '}'"));
}

TEST_F(Reading, AFileThatWasOnlyPartlyReadNeverCountsAsRead) {
  for (const bool keep_going : {false, true}) {
    reset().keepGoing = keep_going;
    // A file that cannot be included ends the read at that point, so b is not reached even with
    // keepGoing set.
    EXPECT_FALSE(read("a = 1\n%include \"absent\"\nb = 2"));
    EXPECT_EQ(tree(), "a=1");
    EXPECT_TRUE(database->hadErrors());
    EXPECT_EQ(messages.take(), "error: \"f\", line 2: error: could not open \"absent\" \n");

    // Here the include stands where a value is due; x must not be added without one.
    EXPECT_FALSE(read("x =\n%include \"absent\"\nb = 2"));
    EXPECT_EQ(tree(), "a=1");
    messages.take();
  }
}

TEST_F(Reading, AMissingFileFailsSilentlyAndDirectiveErrorsDoNotFail) {
  // An error directive, an unknown one and an unclosed condition give messages but do not fail the
  // read.
  EXPECT_TRUE(read("%error e\n%bogus\n%if 1\na = 1"));
  EXPECT_FALSE(database->hadErrors());
  messages.take();

  EXPECT_FALSE(database->read("absent"));
  EXPECT_TRUE(database->hadErrors());
  EXPECT_EQ(database->filesRead()->count(), 1);
  EXPECT_EQ(messages.take(), "");
}

TEST_F(Reading, AReadIntoANodeStaysInsideIt) {
  AttributeNode* inner = database->addChild("outer")->addChild("inner");
  scratch.write("f", "a { } b = 1\n}\nc = 2");
  // The stray brace must not close the node that was passed in, or c would land in outer.
  EXPECT_FALSE(database->readInto("f", inner));
  EXPECT_EQ(tree(), "outer{inner{b=1 a{}}}");
  EXPECT_EQ(messages.take(), parse_error("line 2", "unexpected '}'"));
}

TEST_F(Reading, BlocksThatAFailedReadLeftOpenDoNotAffectTheNext) {
  EXPECT_FALSE(read("a { b { x = ?"));
  // Had a and b stayed open from the failed read, these names would have gone below them.
  EXPECT_TRUE(read("a.b.c { } y = 1"));
  EXPECT_EQ(tree(), "y=1 a{b{c{}}}");

  EXPECT_FALSE(read("a { b {"));
  scratch.write("f", "cut_short {");
  // The file lacks a closing brace, and blocks left over from the read before must not make up for
  // it.
  EXPECT_FALSE(database->readInto("f", database->findChild("a")));
}

TEST_F(Reading, TheFilterSeesEveryIncludeAndRefusedFilesCountAsRead) {
  std::string asked;
  hooks.user = &asked;
  hooks.includeFilter = [](void* user, const char* includer, const char* file, int depth) {
    *static_cast<std::string*>(user) += (includer ? includer : "-") + ">"s + file + std::to_string(depth) + " ";
    return *file != 'x';
  };
  scratch.write("g", "%include \"x\"\ng = 1");
  // A refused file makes the read neither fail nor add anything.
  EXPECT_TRUE(read("%include \"g\"\nf = 1"));
  EXPECT_TRUE(read("x = 1", "x"));
  // Each entry is includer>file and depth; the dash stands for a file read directly, which has
  // depth 0.
  EXPECT_EQ(asked, "->f0 f>g1 g>x2 ->x0 ");
  EXPECT_EQ(tree(), "g=1 f=1");

  UTString files;
  database->filesRead()->join(" ", &files);
  EXPECT_STREQ(files.c_str(), "f g");
}

TEST_F(Reading, TheOwnerDefinesMacrosForEveryFile) {
  AttributeNode source("");
  source.setStr("TEXT", "t");
  source.setInt32("NUMBER", 1);
  AttributeDatabase other("other", nullptr, false);
  other.defineMacro("INT", "loses");
  other.defineMacro("OTHER", "o");

  database->defineMacroInt("INT", -5);
  database->defineMacroAssignment("PAIR=a=b");
  database->defineMacroAssignment("BARE");
  database->defineMacrosFromNode(&source);
  database->defineMacrosFromNode(nullptr);
  database->importMacrosFrom(&other);
  database->importMacrosFrom(nullptr);
  // INT keeps -5 because an import does not replace an existing macro. PAIR is split at its first
  // equals sign. NUMBER comes out empty, since the node's integer attribute did not become a
  // macro.
  EXPECT_TRUE(read("x = \"$INT|$PAIR|$BARE|$TEXT|$NUMBER|$OTHER|$__QUIRN_HOST__\""));
  EXPECT_EQ(tree(), "x='-5|a=b||t||o|win64'");
  EXPECT_STREQ(database->getMacro("__TARGET_DIR__", true), gen_gettargetdir());
  EXPECT_EQ(database->getMacro("__QUIRN_WIN32_DEV_HOST__", false), nullptr);
  // True asks for a message when the macro is missing, which makes this the one call reported
  // below.
  EXPECT_EQ(database->getMacro("U", true), nullptr);
  EXPECT_EQ(messages.take(), "error: macro not defined(U) ...\n");
}

TEST_F(Reading, AFilesMacrosOutliveItOnlyWhenImported) {
  EXPECT_TRUE(read("%define A 1"));
  database->setImportMacros(true);
  // B is kept because the option is now on, and the later definition of 3 does not replace it. A
  // was defined before the option and is gone, so $A stays as written.
  EXPECT_TRUE(read("%define B 2"));
  EXPECT_TRUE(read("%define B 3"));
  EXPECT_TRUE(read("x = \"$A $B\""));
  EXPECT_EQ(tree(), "x='$A 2'");
}

TEST_F(Reading, ADatabaseLeavesNothingBehindAndReleasesOwnedHooksOnce) {
  scratch.write("f", kChipFile + "\n%include \"g\""s);
  scratch.write("g", "list = { \"a\", \"b\" }");
  uint32_t flags_seen = 0;
  const auto live = [&] {
    // The database is told to own the hooks, so the block is released to it here. The callback
    // adds its flags to the sum, so that a second release with the same flags would show.
    auto* owned = make_gen_block<ut_simple_preprocessor_hooks>(1).release();
    *owned = {.user = &flags_seen,
              .release = [](void* user, uint32_t flags) { *static_cast<uint32_t*>(user) += flags; }};
    AttributeDatabase owner("owner", owned, true);
    EXPECT_TRUE(owner.read("f"));
    const std::unique_ptr<AttributeNode> clone(owner.clone());
  };
  // Run once before counting starts, so that memory set up on first use and kept is not taken for
  // a leak.
  live();
  EXPECT_EQ(flags_seen, 3U);

  CountingAllocator heap;
  live();
  // Without this check a counter that saw no allocations would pass the next line as well.
  EXPECT_GT(heap.allocations(), 0U);
  EXPECT_EQ(heap.liveBlocks(), 0U);
}

}  // namespace
