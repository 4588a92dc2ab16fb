#pragma once

#include <cstdint>

#include "shared/libcxxutil/containers/ut_list.h"
#include "shared/libcxxutil/strings/ut_string.h"

// A list of strings that owns its nodes. Wherever it takes a UTString a `const char*` will do, and wherever it takes
// another list that may be null or this one.
//
//   for (const UTString& word : words) ...
class UTStringList {
 public:
  using Node = UTListNode<UTString>;

  UTStringList() = default;
  UTStringList(const UTStringList& other) = default;
  explicit UTStringList(const UTStringList* other) { append(other); }
  ~UTStringList() { clear(); }

  UTStringList& operator=(const UTStringList& other);

  // Null when the list is empty.
  Node* first() const { return values_.first(); }
  Node* last() const { return values_.last(); }

  int32_t count() const { return values_.count(); }
  bool empty() const { return values_.empty(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

  void pushBack(const UTString& value) { values_.pushBack(value); }
  void pushFront(const UTString& value) { values_.pushFront(value); }

  // Add the concatenation as one value.
  void pushBack(const char* first, const char* second, const char* third = nullptr);
  void pushFront(const char* first, const char* second, const char* third = nullptr);

  // Returns the new node. A null position is the end.
  Node* insertBefore(Node* position, const UTString& value) { return values_.insertBefore(position, value); }

  void append(const UTStringList* other);

  // Frees a node and returns the one that followed it.
  Node* remove(Node* node) { return values_.erase(node); }

  // Do nothing on an empty list.
  void popFront() { values_.popFront(); }
  void popBack();

  void removeAll(const UTString& value) { values_.remove(value); }

  // Removes every value that the other list holds.
  void subtract(const UTStringList* other);

  void clear() { values_.clear(); }

  // The first node with an equal value, or null.
  Node* find(const UTString& value) const { return values_.find(value); }

  bool operator==(const UTStringList& other) const;

  // The nodes stay and take new values. `compare` receives a null context and the addresses of two UTStrings. With
  // `unique`, only the first of equal values is kept.
  void sort(bool stable, bool unique, ElementCompare compare);

  // Appends the values to *destination, with the separator between them and after any text that is already there.
  // Either argument may be null.
  void join(const char* separator, UTString* destination) const;

  // Appends the pieces of `text` between any of the separator characters, leaving out empty ones.
  void split(const UTString& separators, const UTString& text);

 private:
  UTList<UTString> values_;
};

// A copy for the caller to delete; null for null.
[[nodiscard]] UTStringList* ut_new_string_list(const UTStringList* list);

// For UTStringList::sort: plain byte order.
int ut_compare_strings(void* context, const void* a, const void* b);
