// A node of an attribute tree: a name, typed attributes and child nodes, both in the order in which they were added.
//
// Names are compared exactly, and a null or empty name finds nothing. Attributes may share a name, and lookups see the
// first; children may share a name, and lookups see the last. Texts and list items that are handed out belong to the
// node and last until their attribute is changed. A record pointer lasts until an attribute is added or removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "shared/libcxxutil/attributes/attribute_record.h"
#include "shared/libcxxutil/containers/ut_splay.h"
#include "shared/owners/gen_ptr.h"

class AttributeNode {
 public:
  enum Flag : uint8_t {
    kHidden = 0x04,           // Left out of the child iteration on request.
    kMissingRequired = 0x20,  // A require operation did not find its attribute.
    kBlockOpen = 0x40,        // The parser is inside this node's braces.
    kRoot = 0x80,             // The node is an AttributeDatabase.
  };

  // A null name is stored as "".
  explicit AttributeNode(const char* name);
  AttributeNode(const AttributeNode&) = delete;
  AttributeNode& operator=(const AttributeNode&) = delete;
  virtual ~AttributeNode();

  const char* name() const { return name_.get(); }
  AttributeNode* parent() const { return parent_; }

  // Returns the dotted names from the top of the tree down to this node, which the caller frees. `with_file` puts
  // "file:" in front when the tree is a database that has read exactly one file.
  char* getPath(bool with_file) const;

  // --- Children. The node owns them. ---

  AttributeNode* findChild(const char* name) const;
  AttributeNode* findChildPath(const char* child, const char* grandchild) const;
  AttributeNode* findChildPath(const char* child, const char* grandchild, const char* great_grandchild) const;

  AttributeNode* addChild(const char* name);
  AttributeNode* findOrAddChild(const char* name);

  // Destroys the child that findChild gives, if any, and adds an empty one at the end.
  AttributeNode* replaceChild(const char* name);

  // Takes a child out and either destroys it, giving null, or hands it to the caller. A node that is no child of this
  // one is returned untouched. Either way findChild no longer finds that name, even when a namesake remains.
  AttributeNode* removeChild(AttributeNode* child, bool destroy);
  AttributeNode* removeChildByName(const char* name, bool destroy);

  int32_t countChildren(bool skip_hidden) const;
  AttributeNode* firstChild(bool skip_hidden) const;
  AttributeNode* nextSibling(bool skip_hidden) const;

  // The children of that name end up first, in the reverse of their order.
  void moveChildrenToFront(const char* name);

  // Sorts by the str attributes `key1` and `key2`, either of which may be null, and then by name. A child that lacks a
  // key comes last, unless `fall_back` lets its next key stand in for the first.
  void sortChildren(const char* key1, const char* key2, bool ignore_case, bool fall_back);
  void sortChildrenByName();

  // --- Copies. All are deep. ---

  // Returns a detached copy, which the caller deletes. It keeps the flags but is no database, and its own attributes of
  // one name collapse to the last value.
  AttributeNode* clone() const;

  // Adds a child with the exact attributes of `source` and no flags. A null name means that of the source.
  AttributeNode* copyChild(const AttributeNode* source, bool recursive, const char* name);

  // Sets each attribute of `source`, which may be null; without `overwrite` only those that are missing here.
  void copyAttributes(const AttributeNode* source, bool overwrite);

  // --- Attributes of any kind ---

  const AttributeRecord* findAttribute(const char* name) const;
  bool hasAttribute(const char* name) const { return findAttribute(name) != nullptr; }

  // The record, when it has that kind; an int32 also serves as an int64. Otherwise warns, sets kMissingRequired and
  // gives null.
  const AttributeRecord* requireAttribute(const char* name, AttributeKind kind);

  // False when there is none.
  bool removeAttribute(const char* name);

  // --- Typed reading. An attribute that is missing or of another kind gives `fallback`, or null for a list: silently
  // from the get forms, as for requireAttribute from the require forms. `zero_extend` says how an int32 is widened. ---

  const char* getStr(const char* name, const char* fallback) const;
  int32_t getInt32(const char* name, int32_t fallback) const;
  int64_t getInt64(const char* name, int64_t fallback, bool zero_extend) const;
  bool getBool(const char* name, bool fallback) const;  // An int32; a str is never a boolean.
  const AttributeItem* getStrList(const char* name) const;
  const AttributeItem* getInt32List(const char* name) const;

  const char* requireStr(const char* name, const char* fallback);
  int32_t requireInt32(const char* name, int32_t fallback);
  int64_t requireInt64(const char* name, int64_t fallback, bool zero_extend);
  bool requireBool(const char* name, bool fallback);
  const AttributeItem* requireStrList(const char* name);
  const AttributeItem* requireInt32List(const char* name);

  // Also accept a str that is a number as a whole, or empty for 0. A text that comes to all ones gives `fallback`.
  int32_t getInt32OrText(const char* name, int32_t fallback) const;
  int64_t getInt64OrText(const char* name, int64_t fallback, bool zero_extend) const;
  int32_t requireInt32OrText(const char* name, int32_t fallback);
  int64_t requireInt64OrText(const char* name, int64_t fallback, bool zero_extend);

  // requireStr through gen_dquote and gen_escapestr. The caller frees the result; null stays null.
  char* requireStrQuoted(const char* name, const char* fallback);
  char* requireStrEscaped(const char* name, const char* fallback);

  // A str, with a warning when it looks like a drive path that lost its backslashes to the escapes.
  const char* getFilename(const char* name, const char* fallback) const;
  const char* requireFilename(const char* name, const char* fallback);

  // The same one or two levels down. A missing node gives `fallback` silently; an int32 is widened with its sign.
  const char* getChildStr(const char* child, const char* name, const char* fallback) const;
  int32_t getChildInt32(const char* child, const char* name, int32_t fallback) const;
  int64_t getChildInt64(const char* child, const char* name, int64_t fallback) const;
  bool getChildBool(const char* child, const char* name, bool fallback) const;
  const char* requireChildStr(const char* child, const char* name, const char* fallback);
  int32_t requireChildInt32(const char* child, const char* name, int32_t fallback);
  int64_t requireChildInt64(const char* child, const char* name, int64_t fallback);
  const char* requireGrandchildStr(const char* child, const char* grandchild, const char* name, const char* fallback);
  int32_t requireGrandchildInt32(const char* child, const char* grandchild, const char* name, int32_t fallback);
  int64_t requireGrandchildInt64(const char* child, const char* grandchild, const char* name, int64_t fallback);

  // --- Typed writing. Arguments are copied, and may point into the value that they replace. ---

  // Replace the value, whatever its kind, or add the attribute. True when it existed. Null `items` empty an existing
  // attribute but add none.
  bool setStr(const char* name, const char* text);
  bool setInt32(const char* name, int32_t number);
  bool setInt64(const char* name, int64_t number);
  bool setStrList(const char* name, const char* text);
  bool setInt32List(const char* name, int32_t number);
  bool setStrListItems(const char* name, const AttributeItem* items);
  bool setInt32ListItems(const char* name, const AttributeItem* items);

  // Extend a value of the same kind, and otherwise act like the set forms.
  bool appendStr(const char* name, const char* text);
  bool appendToStrList(const char* name, const char* text);
  bool appendToInt32List(const char* name, int32_t number);

  // Add a record without looking for one of that name.
  void addStr(const char* name, const char* text);
  void addInt32(const char* name, int32_t number);
  void addInt64(const char* name, int64_t number);
  void addStrList(const char* name, const char* text);
  void addInt32List(const char* name, int32_t number);

  // --- Walking the records. A record of another kind gives null or -1. ---

  int32_t attributeCount() const { return static_cast<int32_t>(attributes_.size()); }
  const AttributeRecord* firstAttribute() const;
  const AttributeRecord* nextAttribute(const AttributeRecord* record) const;

  static AttributeKind attributeKind(const AttributeRecord* record) { return record->value.kind(); }
  static const char* attributeName(const AttributeRecord* record) { return record->name.get(); }
  static const char* attributeStr(const AttributeRecord* record) { return record->value.text(); }
  static int32_t attributeInt32(const AttributeRecord* record);
  static int64_t attributeInt64(const AttributeRecord* record);  // Also widens an int32, with its sign.
  static const AttributeItem* attributeInt32List(const AttributeRecord* record);

  // Returns the text of a str, or those of a str list, as an array that ends in null. The caller frees the array and,
  // with `copy`, the texts. Anything else, a null record and an empty list give null and a count of 0.
  static char** attributeStrings(bool copy, int32_t* count, const AttributeRecord* record);

  uint8_t flags = 0;  // Bits that Flag does not name are the owner's.

 private:
  using ChildIndex = UTSplayMap<AttributeNode*, UTSplayKeys::kRepeatable>;
  using RecordIndex = std::map<std::string_view, size_t>;

  // The path of the one file that the tree was read from; null for none or several.
  virtual const char* onlyFileRead() const { return nullptr; }

  AttributeNode* adopt(std::unique_ptr<AttributeNode> child);
  void linkLast(AttributeNode* child);
  void copyChildrenOf(const AttributeNode& source);
  void copyRecordsOf(const AttributeNode& source);

  AttributeRecord* findRecord(const char* name);
  bool setValue(const char* name, AttributeValue value);
  bool setItems(const char* name, AttributeKind kind, const AttributeItem* items);
  bool appendValue(const char* name, AttributeValue value);
  void addValue(const char* name, AttributeValue value);
  void updateRecordIndex();

  GenString name_;
  AttributeNode* parent_ = nullptr;
  AttributeNode* next_sibling_ = nullptr;
  AttributeNode* first_child_ = nullptr;
  AttributeNode* last_child_ = nullptr;
  std::vector<AttributeRecord> attributes_;
  std::unique_ptr<ChildIndex> child_index_;    // Null until a child has a name.
  std::unique_ptr<RecordIndex> record_index_;  // Null while there are few records.
};
