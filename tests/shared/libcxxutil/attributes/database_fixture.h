/*
 * Gives the attribute tests a database that reads files from a scratch directory, and a one-line
 * text form of a tree to compare with. A test writes and reads a file through the fixture, then
 * checks the tree and the captured messages. Calling reset starts again with an empty database but
 * leaves files and messages as they are.
 */
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgensys/program.h"
#include "shared/libcxxutil/attributes/attribute_database.h"
#include "tests/support/captured_messages.h"
#include "tests/support/file_fixtures.h"

// Everything below a node on one line, as in `n=1 big=1L s='x' l=[1 2] child{...}`.
inline std::string describe(const AttributeNode& node) {
  // A null text is printed without quotes, which tells it from the text 'null'.
  const auto quoted = [](const char* text) { return text ? "'" + std::string(text) + "'" : "null"; };
  std::string out;
  for (const AttributeRecord* record = node.firstAttribute(); record; record = node.nextAttribute(record)) {
    const AttributeValue& value = record->value;
    out += std::string(" ") + record->name.get() + "=";
    if (value.kind() == AttributeKind::kStr) {
      out += quoted(value.text());
    } else if (value.kind() == AttributeKind::kInt32 || value.kind() == AttributeKind::kInt64) {
      out += std::to_string(value.number()) + (value.kind() == AttributeKind::kInt64 ? "L" : "");
    } else {
      out += "[";
      for (const AttributeItem* item = value.firstItem(); item; item = ut_attribute_item_next(item)) {
        out += value.kind() == AttributeKind::kStrList ? quoted(ut_attribute_item_text(item))
                                                       : std::to_string(item->number);
        if (item->next) out += " ";
      }
      out += "]";
    }
  }
  // Children follow the attributes whatever their order in the file. The recursion goes as deep as
  // the tree, so this suits small trees.
  for (const AttributeNode* child = node.firstChild(false); child; child = child->nextSibling(false)) {
    out += std::string(" ") + child->name() + "{" + describe(*child) + "}";
  }
  // Every entry starts with a space, so the first one is cut off.
  return out.empty() ? out : out.substr(1);
}

// A database with an empty hooks record, in a scratch directory so that files go by short names.
class DatabaseTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { gen_setprogdir(beside_test_program("").c_str()); }

  DatabaseTest() { reset(); }

  AttributeDatabase& reset() { return database.emplace("test", &hooks, false); }

  bool read(const std::string& contents, const char* name = "f") {
    scratch.write(name, contents);
    return database->read(name);
  }

  std::string tree() const { return describe(*database); }

  WorkingDirectory scratch;
  CapturedMessages messages;
  ut_simple_preprocessor_hooks hooks;
  // Declared last, so it is destroyed before the hooks it holds a pointer to.
  std::optional<AttributeDatabase> database;
};
