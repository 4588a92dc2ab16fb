/*
 * Checks splitting, joining, editing and comparing lists of strings. One helper builds a list from
 * a text, and another puts brackets around the values so that empty or merged ones can be told
 * apart.
 */
#include "shared/libcxxutil/strings/ut_string_list.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

UTStringList words(const char* text, const char* separators = " ") {
  UTStringList list;
  list.split(separators, text);
  return list;
}

std::string shown(const UTStringList& list) {
  std::string text;
  for (const UTString& value : list) text += "[" + std::string(value) + "]";
  return text;
}

// Each character of the separators splits on its own, and without separators the text stays whole.
// Joining an empty list leaves a null target null; joining onto a text that has content puts the
// separator first, so c arrives as ", c".
TEST(StringList, SplitDropsEmptyPiecesAndJoinContinuesAText) {
  EXPECT_EQ(shown(words(",a,;b;", ",;")), "[a][b]");
  EXPECT_EQ(shown(words("a b", "")), "[a b]");
  EXPECT_EQ(shown(words("")), "");

  UTString joined;
  words("").join(", ", &joined);
  EXPECT_TRUE(joined.isNull());
  words("a b").join(", ", &joined);
  words("c").join(", ", &joined);
  words("d e").join(nullptr, &joined);
  EXPECT_EQ(joined.view(), "a, b, cde");
}

// Several arguments to a push form one value, and a null among them adds nothing. Inserting before
// a value that is not found appends. Some rows pass the list, or a value inside it, to its own
// method: removeAll must still know b after removing the first b, and append(&l) must stop after
// the original four values.
TEST(StringList, Edits) {
  using L = UTStringList;
  const std::pair<void (*)(L&), const char*> cases[] = {
      {[](L& l) { l.pushFront("x", "y"), l.pushBack("1", nullptr, "3"); }, "[xy][b][a][b][c][13]"},
      {[](L& l) { l.insertBefore(l.find("a"), "x"), l.insertBefore(l.find("?"), "y"); }, "[b][x][a][b][c][y]"},
      {[](L& l) { l.popFront(), l.popBack(); }, "[a][b]"},
      {[](L& l) { l.removeAll(l.first()->value); }, "[a][c]"},
      {[](L& l) { l.subtract(std::make_unique<L>(words("c b")).get()); }, "[a]"},
      {[](L& l) { l.subtract(&l), l.popBack(); }, ""},
      {[](L& l) { l.append(&l), l.append(nullptr); }, "[b][a][b][c][b][a][b][c]"},
      {[](L& l) { l = words("x"); }, "[x]"},
      {[](L& l) { l.sort(false, false, ut_compare_strings); }, "[a][b][b][c]"},
      {[](L& l) { l.sort(true, true, ut_compare_strings); }, "[a][b][c]"},
  };
  for (const auto& [edit, expected] : cases) {
    L list = words("b a b c");
    edit(list);
    EXPECT_EQ(shown(list), expected);
  }
}

TEST(StringList, EqualityNeedsTheSameValuesInTheSameOrder) {
  const UTStringList list = words("a b");
  EXPECT_TRUE(list == *std::unique_ptr<UTStringList>(ut_new_string_list(&list)));
  EXPECT_FALSE(list == words("b a"));
  EXPECT_FALSE(list == words("a b c"));
  EXPECT_EQ(ut_new_string_list(nullptr), nullptr);
}

}  // namespace
