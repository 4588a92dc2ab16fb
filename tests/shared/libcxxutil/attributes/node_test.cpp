/*
 * Tests a tree of attribute nodes built directly in memory, without a database or a file. Most
 * tests change the tree and compare its one-line description, which shows order, kinds and
 * namesakes at once. The lookups come in two families: those named get stay silent when nothing
 * fits, while those named require also record a warning and set a flag on the node. Several tests
 * pass a node's own data back to it, so the order of copying and freeing inside the node matters.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shared/libcxxutil/attributes/attribute_node.h"
#include "tests/shared/libcxxutil/attributes/database_fixture.h"

namespace {

class Node : public testing::Test {
 protected:
  std::string childNames(bool skip_hidden = false) const {
    std::string names;
    for (auto* child = node.firstChild(skip_hidden); child; child = child->nextSibling(skip_hidden))
      names += child->name();
    return names;
  }

  // The messages since the last call must be the warnings for these kinds and names.
  void expectMissing(const std::string& path, std::initializer_list<std::pair<const char*, const char*>> attributes) {
    // Taking the messages empties the store, so each call covers what came since the last one. An
    // empty list therefore asserts that nothing was reported.
    std::string expected;
    for (const auto& [kind, name] : attributes) {
      expected += "warning: \"" + path + "\": is missing required " + kind + " attribute \"" + name + "\"\n";
    }
    EXPECT_EQ(messages.take(), expected);
  }

  AttributeNode node{"top"};
  CapturedMessages messages;
};

TEST_F(Node, OfNamesakesTheLastChildIsFoundUntilOneIsRemoved) {
  AttributeNode* first = node.addChild("a");
  // A child without a name appears in the description, but neither "" nor null finds it below.
  node.addChild(nullptr);
  AttributeNode* second = node.addChild("a");
  EXPECT_EQ(node.findOrAddChild("a"), second);
  EXPECT_EQ(node.findChild(""), nullptr);
  EXPECT_EQ(node.findChild(nullptr), nullptr);
  EXPECT_EQ(node.findChild("A"), nullptr);

  // With false the child is only detached, and the caller owns it from here on.
  const std::unique_ptr<AttributeNode> removed(node.removeChild(first, false));
  EXPECT_EQ(removed.get(), first);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(first->nextSibling(false), nullptr);
  // The second "a" is still in the tree, as the description below shows, yet the lookup by name no
  // longer finds it.
  EXPECT_EQ(node.findChild("a"), nullptr);
  // The node is no longer a child here, so it is handed back and not deleted in spite of the true;
  // otherwise the unique_ptr would free it twice.
  EXPECT_EQ(node.removeChild(first, true), first);
  EXPECT_EQ(describe(node), "{} a{}");

  EXPECT_EQ(node.removeChild(second, true), nullptr);
  EXPECT_EQ(node.removeChildByName("a", true), nullptr);
  AttributeNode* old = node.addChild("b");
  old->setInt32("x", 1);
  node.addChild("c");
  // The name passed in belongs to the node being replaced, so it must stay readable until the new
  // node has its own. The replacement goes to the end, behind c.
  node.replaceChild(old->name())->addChild("d")->addChild("e");
  EXPECT_EQ(describe(node), "{} c{} b{d{e{}}}");
  EXPECT_STREQ(GenString(node.findChildPath("b", "d", "e")->getPath(true)).get(), "top.b.d.e");
  EXPECT_EQ(node.findChildPath("x", "d", "e"), nullptr);
}

TEST_F(Node, HiddenChildrenAreSkippedOnRequest) {
  // Upper-case names are the hidden ones.
  for (const char* name : {"A", "b", "C", "D", "e", "F"})
    node.addChild(name)->flags = *name < 'a' ? AttributeNode::kHidden : 0;
  EXPECT_EQ(childNames(true), "be");
  EXPECT_EQ(node.countChildren(true), 2);
  EXPECT_EQ(node.countChildren(false), 6);
}

TEST_F(Node, MovingToTheFrontReversesTheMatches) {
  int number = 0;
  for (const char* name : {"a", "b", "a", "c", "a"}) node.addChild(name)->setInt32("n", ++number);
  // Each match in turn goes to the very front, so 1, 3, 5 become 5, 3, 1. The last match was also
  // the last child, so adding d afterwards checks that the end of the list was kept right.
  node.moveChildrenToFront("a");
  node.addChild("d");
  EXPECT_EQ(describe(node), "a{n=5} a{n=3} a{n=1} b{n=2} c{n=4} d{}");
}

TEST_F(Node, SortingGoesKeyByKeyWithMissingKeysLast) {
  const char* const children[][3] = {
      {"d", "x", "2"}, {"a", nullptr, "w"}, {"C", "x", "3"}, {"b", "Y", nullptr}, {"e", "x", nullptr}};
  for (const auto& [name, first, second] : children) {
    AttributeNode* child = node.addChild(name);
    if (first) child->setStr("first", first);
    if (second) child->setStr("second", second);
  }
  const struct {
    const char* key1;
    const char* key2;
    bool ignore_case;
    bool fall_back;
    const char* order;
  } cases[] = {
      {nullptr, nullptr, true, false, "abCde"}, {"first", nullptr, false, false, "bCdea"},
      {"first", nullptr, false, true, "baCde"}, {"first", "second", true, false, "dCeba"},
      {"first", "second", true, true, "adCeb"},
  };
  // Each sort starts from the order the one before it left. In the second case "Y" sorts before
  // "x" because case counts, and a, which lacks the key, goes last. With fall_back a missing key
  // is replaced by the child's name: a then sorts as "a", between "Y" and "x".
  for (const auto& [key1, key2, ignore_case, fall_back, order] : cases) {
    node.sortChildren(key1, key2, ignore_case, fall_back);
    EXPECT_EQ(childNames(), order);
  }
  // Case counts here, so C comes first. Sorting is done once and not kept up, so the later "0"
  // stays at the end.
  node.sortChildrenByName();
  node.addChild("0");
  EXPECT_EQ(childNames(), "Cabde0");
}

TEST_F(Node, SetReplacesInPlaceAppendExtendsAndAddNeverLooks) {
  // The result tells whether the attribute existed before, so these four first uses give false.
  EXPECT_FALSE(node.setInt32("a", 1));
  EXPECT_FALSE(node.appendStr("b", "x"));
  EXPECT_FALSE(node.appendToStrList("c", "x"));
  EXPECT_FALSE(node.setInt32List("d", 1));
  EXPECT_TRUE(node.setStr("a", nullptr));
  // The appended text is the attribute's own, so it has to be copied before the old one is freed.
  EXPECT_TRUE(node.appendStr("b", node.getStr("b", nullptr)));
  EXPECT_TRUE(node.appendToStrList("c", "y"));
  EXPECT_TRUE(node.appendToInt32List("d", 2));
  // Adding does not search, so this makes a second "a" behind the others.
  node.addInt64("a", 5);
  EXPECT_EQ(describe(node), "a=null b='xx' c=['x' 'y'] d=[1 2] a=5L");

  EXPECT_TRUE(node.appendStr("a", "now"));
  // The new value points into the old one: "xx" from its second character is "x".
  EXPECT_TRUE(node.setStr("b", node.getStr("b", nullptr) + 1));
  // The new list is the tail of the one being replaced, so its items must be copied first.
  EXPECT_TRUE(node.setStrListItems("c", node.getStrList("c")->next));
  EXPECT_FALSE(node.setInt32ListItems("e", node.getInt32List("d")));
  // Appending a text to an integer list starts a new list. The list in e keeps its numbers,
  // because it was copied from d.
  EXPECT_TRUE(node.appendToStrList("d", "z"));
  // Null items create nothing for a name that is absent, but turn the existing b below into an
  // empty list.
  EXPECT_FALSE(node.setStrListItems("f", nullptr));
  EXPECT_EQ(describe(node), "a='now' b='x' c=['y'] d=['z'] a=5L e=[1 2]");

  EXPECT_TRUE(node.setInt32ListItems("b", nullptr));
  // Just the first "a" goes; the one added later stays.
  EXPECT_TRUE(node.removeAttribute("a"));
  EXPECT_FALSE(node.removeAttribute("f"));
  EXPECT_EQ(describe(node), "b=[] c=['y'] d=['z'] a=5L e=[1 2]");
}

TEST_F(Node, LookupsSeeTheFirstNamesakeHoweverManyRecordsThereAre) {
  node.addStr("text", "stays");
  const char* text = node.getStr("text", nullptr);
  // Each name from "0" to "49" is added twice, with values 50 apart. The text fetched before must
  // stay valid while the records grow in number.
  for (int i = 0; i < 100; ++i) node.addInt32(std::to_string(i % 50).c_str(), i);
  EXPECT_STREQ(text, "stays");
  for (int i = 0; i < 100; ++i) {
    const std::string name = std::to_string(i % 50);
    // For "0" the first pass finds 0 and removes it, and the second then finds 50, so the lookup
    // has to follow each removal.
    ASSERT_EQ(node.getInt32(name.c_str(), -1), i);
    ASSERT_TRUE(node.removeAttribute(name.c_str()));
  }
  EXPECT_TRUE(node.removeAttribute("text"));
  EXPECT_EQ(node.attributeCount(), 0);
  EXPECT_EQ(node.firstAttribute(), nullptr);
}

TEST_F(Node, OnlyAnInt32ServesAsAnotherKind) {
  node.setInt32("small", -1);
  node.setInt64("big", -2);
  node.setStr("text", "yes");
  node.addStrList("texts", "a");
  node.addInt32List("numbers", 7);
  EXPECT_EQ(node.requireInt64("small", 0, false), -1);
  // True widens without sign: the 32 bits of -1 become 4294967295. A value already stored as int64
  // is left as it is.
  EXPECT_EQ(node.requireInt64("small", 0, true), 0xFFFFFFFF);
  EXPECT_EQ(node.requireInt64("big", 0, true), -2);
  EXPECT_TRUE(node.requireBool("small", false));
  EXPECT_STREQ(node.requireStrList("texts")->text.get(), "a");
  EXPECT_EQ(node.requireInt32List("numbers")->number, 7);
  // An int64 is not narrowed even when its value would fit, so the default comes back.
  EXPECT_EQ(node.getInt32("big", 9), 9);
  EXPECT_STREQ(node.getStr("texts", "none"), "none");
  EXPECT_EQ(node.getStrList("numbers"), nullptr);
  // Neither the successful require calls nor the failed get calls set the flag.
  EXPECT_EQ(node.flags, 0);
  expectMissing("top", {});

  EXPECT_EQ(node.requireInt32("big", 9), 9);
  // A missing bool is reported as int32, since that is the kind it is stored as.
  EXPECT_FALSE(node.requireBool("text", false));
  EXPECT_EQ(node.requireInt64("text", 9, false), 9);
  EXPECT_STREQ(node.requireStr(nullptr, "none"), "none");
  EXPECT_EQ(node.requireStrList("text"), nullptr);
  EXPECT_EQ(node.requireInt32List("texts"), nullptr);
  EXPECT_EQ(node.flags, AttributeNode::kMissingRequired);
  expectMissing("top", {{"int32", "big"},
                        {"int32", "text"},
                        {"int64", "text"},
                        {"str", ""},
                        {"str_list", "text"},
                        {"int32_list", "texts"}});

  // The stored value is -2, so -1 is the answer for a wrong kind and not a shortened number.
  EXPECT_EQ(node.attributeInt32(node.findAttribute("big")), -1);
  EXPECT_EQ(node.attributeInt64(node.findAttribute("big")), -2);
  EXPECT_EQ(node.attributeInt64(node.findAttribute("text")), -1);
  EXPECT_EQ(node.attributeInt32List(node.findAttribute("texts")), nullptr);
}

TEST_F(Node, ATextCountsAsANumberOnlyAsAWhole) {
  constexpr int32_t kNone = 99;
  const struct {
    const char* text;
    int32_t narrow;
    int64_t wide;
  } cases[] = {
      {"12", 12, 12},
      {"0x10", 16, 16},
      {"", 0, 0},
      {"-2", -2, -2},
      {"12x", kNone, kNone},
      {"0x", kNone, kNone},
      {"-1", kNone, kNone},
      {nullptr, kNone, kNone},
      {"0xFFFFFFFF", kNone, 0xFFFFFFFF},
      {"4294967296", kNone, 4294967296},
  };
  // An empty text counts as 0, while "0x" and trailing characters are refused. "-1" gives the
  // default although "-2" is accepted. A number too large for 32 bits gives the default in the
  // narrow form and is not cut down.
  for (const auto& [text, narrow, wide] : cases) {
    SCOPED_TRACE(text);
    node.setStr("v", text);
    EXPECT_EQ(node.requireInt32OrText("v", kNone), narrow);
    EXPECT_EQ(node.requireInt64OrText("v", kNone, false), wide);
  }
  node.setInt32("v", -1);
  EXPECT_EQ(node.requireInt32OrText("v", kNone), -1);
  EXPECT_EQ(node.requireInt64OrText("v", kNone, true), 0xFFFFFFFF);
  EXPECT_EQ(node.getInt32OrText("absent", kNone), kNone);
  // A text that is not a number is still present, so it brings no warning.
  expectMissing("top", {});

  node.setInt64("v", 1);
  // An int64 is neither an int32 nor a text, and the warning names the kind looked for last.
  EXPECT_EQ(node.requireInt32OrText("v", kNone), kNone);
  EXPECT_EQ(node.requireInt64OrText("absent", kNone, false), kNone);
  expectMissing("top", {{"str", "v"}, {"str", "absent"}});
}

TEST_F(Node, TextsCanBeQuotedEscapedOrCheckedAsFileNames) {
  node.setStr("text", "\"a\"\n");
  // Quoting adds the outer quotes and escapes the inner ones but leaves the line break as it is;
  // escaping adds no outer quotes and writes the break as \n.
  EXPECT_STREQ(GenString(node.requireStrQuoted("text", nullptr)).get(), "\"\\\"a\\\"\n\"");
  EXPECT_STREQ(GenString(node.requireStrEscaped("text", nullptr)).get(), "\\\"a\\\"\\n");

  // These pass without a message: a drive letter and colon followed by either slash, a colon after
  // a digit, and no colon at all. A null text comes back as null, not as the default.
  for (const char* sound : {"C:/a", "c:\\a", "1:a", "a", "", static_cast<const char*>(nullptr)}) {
    node.setStr("path", sound);
    EXPECT_STREQ(node.getFilename("path", "none"), sound);
  }
  // A drive letter and colon with no slash after them bring the warning, but the value is returned
  // unchanged.
  node.setStr("path", "C:tools");
  EXPECT_STREQ(node.requireFilename("path", nullptr), "C:tools");
  EXPECT_EQ(messages.take(), "warning: filename attribute \"path\" appears to not have been backslashed \"C:tools\"\n");
}

TEST_F(Node, GettersReachDownAndAMissingNodeIsNoWarning) {
  AttributeNode* child = node.addChild("c");
  child->setStr("s", "child");
  child->setInt32("n", -1);
  AttributeNode* grandchild = child->addChild("g");
  grandchild->setStr("s", "grandchild");
  grandchild->setInt32("n", -2);
  EXPECT_STREQ(node.getChildStr("c", "s", nullptr), "child");
  EXPECT_STREQ(node.requireChildStr("c", "s", nullptr), "child");
  EXPECT_STREQ(node.requireGrandchildStr("c", "g", "s", nullptr), "grandchild");
  EXPECT_EQ(node.getChildInt64("c", "n", 0), -1);
  EXPECT_EQ(node.requireChildInt64("c", "n", 0), -1);
  EXPECT_EQ(node.requireGrandchildInt64("c", "g", "n", 0), -2);
  EXPECT_TRUE(node.getChildBool("c", "n", false));
  EXPECT_EQ(node.getChildInt32("c", "s", 9), 9);
  // There is no direct child "g", so the default is returned silently; "c" below "c" is absent in
  // the same way.
  EXPECT_EQ(node.requireChildInt32("g", "n", 9), 9);
  EXPECT_EQ(node.requireGrandchildInt32("c", "c", "n", 9), 9);
  // Here the node exists and its attribute has the wrong kind, which gives the one warning
  // expected below.
  EXPECT_EQ(node.requireGrandchildInt32("c", "g", "s", 9), 9);
  expectMissing("top.c.g", {{"int32", "s"}});
}

TEST_F(Node, StringsComeAsAnArrayThatEndsInNull) {
  node.setStr("one", "a");
  node.setStrList("two", "b");
  node.appendToStrList("two", "c");
  node.setInt32List("numbers", 1);
  int32_t count = -1;

  // With false the array belongs to the caller, but its strings remain the node's own and must not
  // be freed.
  const GenBlock<char*> shared(node.attributeStrings(false, &count, node.findAttribute("one")));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(shared[0], node.getStr("one", nullptr));
  EXPECT_EQ(shared[1], nullptr);

  const GenBlock<char*> copies(node.attributeStrings(true, &count, node.findAttribute("two")));
  ASSERT_EQ(count, 2);
  // With true each string is a copy that the caller frees separately from the array.
  EXPECT_STREQ(GenString(copies[0]).get(), "b");
  EXPECT_STREQ(GenString(copies[1]).get(), "c");
  EXPECT_EQ(copies[2], nullptr);

  for (const char* name : {"numbers", "absent"}) {
    // The count is set to 0 even when there is no array, so the 2 from the call above does not
    // linger.
    EXPECT_EQ(node.attributeStrings(true, &count, node.findAttribute(name)), nullptr);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(Node, ACloneCollapsesItsOwnNamesakesButACopiedChildIsExact) {
  node.flags = AttributeNode::kRoot | AttributeNode::kHidden | 1;
  node.addInt32("x", 1);
  node.addStr("x", "last");
  AttributeNode* child = node.addChild("c");
  child->addStrList("y", "a");
  child->addInt32List("y", 2);
  child->addChild("g");

  // Of the node's two x records the clone keeps just the last, while the two y records of the
  // child both survive.
  const std::unique_ptr<AttributeNode> clone(node.clone());
  EXPECT_EQ(node.copyChild(child, false, nullptr)->flags, 0);
  // The node is copied into its own child, so the copy must not take in itself. The second c it
  // shows is the copy made one line above, without g.
  const AttributeNode* inner = child->copyChild(&node, true, "self");
  EXPECT_EQ(describe(*inner), "x=1 x='last' c{y=['a'] y=[2] g{}} c{y=['a'] y=[2]}");
  EXPECT_EQ(inner->flags, 0);

  // Deleting the original child shows that the clone shares nothing with it.
  node.removeChild(child, true);
  EXPECT_EQ(describe(*clone), "x='last' c{y=['a'] y=[2] g{}}");
  // The root flag is not carried over to the clone; the other bits are.
  EXPECT_EQ(clone->flags, AttributeNode::kHidden | 1);

  node.setInt64("z", 3);
  clone->copyAttributes(&node, false);
  clone->copyAttributes(nullptr, true);
  EXPECT_EQ(describe(*clone), "x='last' z=3L c{y=['a'] y=[2] g{}}");
}

TEST_F(Node, NoTreeIsTooDeepOrTooWideToCloneAndDestroy) {
  AttributeNode* deepest = &node;
  for (int i = 0; i < 50'000; ++i) {
    // Builds a chain 50,000 nodes deep beside as many short branches and a list as long. Cloning
    // or destroying it with one call per level could exhaust the stack. The chain's first node is
    // the extra one in the count below.
    deepest = deepest->addChild("");
    node.addChild("")->addChild("");
    node.appendToInt32List("long", i);
  }
  const std::unique_ptr<AttributeNode> clone(node.clone());
  EXPECT_EQ(clone->countChildren(false), 50'001);
}

}  // namespace
