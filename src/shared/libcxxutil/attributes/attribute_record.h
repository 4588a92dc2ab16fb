// One named, typed value of an attribute node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/owners/gen_ptr.h"

enum class AttributeKind : uint8_t { kStr = 0, kInt32 = 1, kStrList = 2, kInt32List = 3, kInt64 = 4 };

// The kind's name in messages; "" for any other code.
const char* ut_attribute_kind_name(AttributeKind kind);

// An element of a list. Those of a str list use `text`, which may be null; those of an int32 list use `number`.
struct AttributeItem {
  const AttributeItem* next = nullptr;
  GenString text;
  int32_t number = 0;
};

inline const AttributeItem* ut_attribute_item_next(const AttributeItem* item) { return item->next; }
inline const char* ut_attribute_item_text(const AttributeItem* item) { return item->text.get(); }

// Owns its texts and items, which stay in place when the value is moved.
class AttributeValue {
 public:
  static AttributeValue str(const char* text);
  static AttributeValue int32(int32_t number);
  static AttributeValue int64(int64_t number);

  // A list of one item.
  static AttributeValue strList(const char* text);
  static AttributeValue int32List(int32_t number);

  // A list of the given kind with copies of `items` and those that follow it; empty for null.
  static AttributeValue list(AttributeKind kind, const AttributeItem* items);

  AttributeValue copy() const;

  AttributeKind kind() const { return kind_; }

  // Null, 0 and null for a value of another kind. An int32 is widened with its sign.
  const char* text() const { return text_ ? text_->c_str() : nullptr; }
  int64_t number() const { return number_; }
  const AttributeItem* firstItem() const { return items_.empty() ? nullptr : items_.front().get(); }

  // Adds the text of a str, or the items of a list, to those of this value. A value of another kind is replaced.
  void append(AttributeValue tail);

 private:
  explicit AttributeValue(AttributeKind kind, int64_t number = 0) : kind_(kind), number_(number) {}
  void appendItem(GenString text, int32_t number);

  AttributeKind kind_ = AttributeKind::kStr;
  int64_t number_ = 0;
  std::unique_ptr<std::string> text_;
  std::vector<std::unique_ptr<AttributeItem>> items_;
};

struct AttributeRecord {
  GenString name;  // Never null.
  AttributeValue value;
};
