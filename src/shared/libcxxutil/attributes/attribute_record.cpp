/*
 * Builds, copies and joins typed attribute values. The factories fill the field that their kind
 * uses, and lists grow through appendItem, which keeps an item both in an owning vector and in a
 * chain of next pointers that callers walk from firstItem. Joining two lists moves the texts out
 * of the second.
 */
#include "shared/libcxxutil/attributes/attribute_record.h"

#include <utility>

#include "shared/indgen/concat.h"

const char* ut_attribute_kind_name(AttributeKind kind) {
  switch (kind) {
    case AttributeKind::kStr: return "str";
    case AttributeKind::kInt32: return "int32";
    case AttributeKind::kStrList: return "str_list";
    case AttributeKind::kInt32List: return "int32_list";
    case AttributeKind::kInt64: return "int64";
  }
  return "";
}

AttributeValue AttributeValue::str(const char* text) {
  AttributeValue value(AttributeKind::kStr);
  if (text) value.text_ = std::make_unique<std::string>(text);
  return value;
}

AttributeValue AttributeValue::int32(int32_t number) { return AttributeValue(AttributeKind::kInt32, number); }
AttributeValue AttributeValue::int64(int64_t number) { return AttributeValue(AttributeKind::kInt64, number); }

AttributeValue AttributeValue::strList(const char* text) {
  AttributeValue value(AttributeKind::kStrList);
  value.appendItem(GenString(gen_strdup(text)), 0);
  return value;
}

AttributeValue AttributeValue::int32List(int32_t number) {
  AttributeValue value(AttributeKind::kInt32List);
  value.appendItem(nullptr, number);
  return value;
}

AttributeValue AttributeValue::list(AttributeKind kind, const AttributeItem* items) {
  AttributeValue value(kind);
  for (; items; items = items->next) value.appendItem(GenString(gen_strdup(items->text.get())), items->number);
  return value;
}

AttributeValue AttributeValue::copy() const {
  if (kind_ == AttributeKind::kStr) return str(text());
  // Numbers and empty lists have no items, so the kind and the number are all there is to copy.
  return items_.empty() ? AttributeValue(kind_, number_) : list(kind_, firstItem());
}

void AttributeValue::append(AttributeValue tail) {
  // A number has neither text nor items, so it is replaced even by one of its own kind: 3 with 4
  // appended is 4. Past this test a str is known to have text_.
  if (kind_ != tail.kind_ || (!text_ && items_.empty())) {
    *this = std::move(tail);
    return;
  }
  if (tail.text_) *text_ += *tail.text_;
  for (const auto& item : tail.items_) appendItem(std::move(item->text), item->number);
}

void AttributeValue::appendItem(GenString text, int32_t number) {
  auto item = std::make_unique<AttributeItem>(AttributeItem{.text = std::move(text), .number = number});
  // Growing the vector moves the owning pointers but not the items, so the links stay valid.
  if (!items_.empty()) items_.back()->next = item.get();
  items_.push_back(std::move(item));
}
