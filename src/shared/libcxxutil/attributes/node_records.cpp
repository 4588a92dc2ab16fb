// Finding, changing and walking a node's records.

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/attributes/attribute_node.h"

namespace {

// Beyond this many records a node keeps an index, or reading a long block would take its length squared.
constexpr size_t kMostRecordsScanned = 16;

}  // namespace

const AttributeRecord* AttributeNode::findAttribute(const char* name) const {
  // A record may be stored under an empty name, but it cannot be looked up, only met in a walk.
  if (is_null_or_empty(name)) return nullptr;
  // The index holds positions, not pointers, so it outlives a move of the records when the vector
  // grows. Like the scan below, it leads to the first of several namesakes.
  if (record_index_) {
    const auto entry = record_index_->find(name);
    return entry == record_index_->end() ? nullptr : &attributes_[entry->second];
  }
  const auto has_name = [name](const AttributeRecord& record) { return std::strcmp(record.name.get(), name) == 0; };
  const auto record = std::ranges::find_if(attributes_, has_name);
  return record == attributes_.end() ? nullptr : &*record;
}

AttributeRecord* AttributeNode::findRecord(const char* name) {
  // The cast is sound because this method is not const, so the records it reaches are not const
  // either.
  return const_cast<AttributeRecord*>(findAttribute(name));
}

// Removes only the first record of that name; a later namesake is what the next lookup finds.
bool AttributeNode::removeAttribute(const char* name) {
  const AttributeRecord* record = findAttribute(name);
  if (!record) return false;
  // The erase shifts the positions of later records and may bring a namesake to the front, so the
  // index is dropped whole and built again below if enough records remain.
  record_index_.reset();
  attributes_.erase(attributes_.begin() + (record - attributes_.data()));
  // Erasing keeps the vector's capacity; assigning a new vector gives the storage back.
  if (attributes_.empty()) attributes_ = std::vector<AttributeRecord>();
  updateRecordIndex();
  return true;
}

// Adds without looking for a namesake. The vector may move its records, so pointers to records
// taken earlier must not be used afterwards.
void AttributeNode::addValue(const char* name, AttributeValue value) {
  attributes_.push_back({GenString(gen_strdup(or_empty(name))), std::move(value)});
  updateRecordIndex();
}

// Takes the last record in, or all of them when the index is new. Of namesakes, the first keeps the entry.
void AttributeNode::updateRecordIndex() {
  if (attributes_.size() <= kMostRecordsScanned) return;
  // The 17th record builds the index over positions 0 to 16, and the 18th then enters only
  // position 17. This holds because addValue calls here after each single record.
  const size_t first = record_index_ ? attributes_.size() - 1 : 0;
  if (!record_index_) record_index_ = std::make_unique<RecordIndex>();
  for (size_t i = first; i < attributes_.size(); ++i) record_index_->emplace(attributes_[i].name.get(), i);
}

// True when an existing record took the value, in its old position, and false when a new one was
// added.
bool AttributeNode::setValue(const char* name, AttributeValue value) {
  if (AttributeRecord* record = findRecord(name)) {
    record->value = std::move(value);
    return true;
  }
  addValue(name, std::move(value));
  return false;
}

bool AttributeNode::appendValue(const char* name, AttributeValue value) {
  if (AttributeRecord* record = findRecord(name)) {
    // A value of another kind is replaced here rather than extended, and so is a number.
    record->value.append(std::move(value));
    return true;
  }
  addValue(name, std::move(value));
  return false;
}

bool AttributeNode::setItems(const char* name, AttributeKind kind, const AttributeItem* items) {
  // Null items empty an existing record's list but do not create a record. The items are copied
  // before the old value is replaced, so they may come from that same record.
  return (items || hasAttribute(name)) && setValue(name, AttributeValue::list(kind, items));
}

bool AttributeNode::setStr(const char* name, const char* text) { return setValue(name, AttributeValue::str(text)); }
bool AttributeNode::setInt32(const char* name, int32_t number) { return setValue(name, AttributeValue::int32(number)); }
bool AttributeNode::setInt64(const char* name, int64_t number) { return setValue(name, AttributeValue::int64(number)); }

bool AttributeNode::setStrList(const char* name, const char* text) {
  return setValue(name, AttributeValue::strList(text));
}

bool AttributeNode::setInt32List(const char* name, int32_t number) {
  return setValue(name, AttributeValue::int32List(number));
}

bool AttributeNode::setStrListItems(const char* name, const AttributeItem* items) {
  return setItems(name, AttributeKind::kStrList, items);
}

bool AttributeNode::setInt32ListItems(const char* name, const AttributeItem* items) {
  return setItems(name, AttributeKind::kInt32List, items);
}

bool AttributeNode::appendStr(const char* name, const char* text) {
  return appendValue(name, AttributeValue::str(text));
}

bool AttributeNode::appendToStrList(const char* name, const char* text) {
  return appendValue(name, AttributeValue::strList(text));
}

bool AttributeNode::appendToInt32List(const char* name, int32_t number) {
  return appendValue(name, AttributeValue::int32List(number));
}

// The add methods put a record beside its namesakes, where a walk shows it but a lookup by name
// still gives the first.
void AttributeNode::addStr(const char* name, const char* text) { addValue(name, AttributeValue::str(text)); }
void AttributeNode::addInt32(const char* name, int32_t number) { addValue(name, AttributeValue::int32(number)); }
void AttributeNode::addInt64(const char* name, int64_t number) { addValue(name, AttributeValue::int64(number)); }
void AttributeNode::addStrList(const char* name, const char* text) { addValue(name, AttributeValue::strList(text)); }

void AttributeNode::addInt32List(const char* name, int32_t number) {
  addValue(name, AttributeValue::int32List(number));
}

void AttributeNode::copyAttributes(const AttributeNode* source, bool overwrite) {
  // By position, and only those that are there now, since the source may be this node.
  const size_t count = source ? source->attributes_.size() : 0;
  for (size_t i = 0; i < count; ++i) {
    const AttributeRecord& record = source->attributes_[i];
    // Namesakes in the source collapse into one record. With a = 1 and a = 2 copied to an empty
    // node, overwriting leaves 2, since the second replaces the first; otherwise 1 stays.
    if (overwrite || !hasAttribute(record.name.get())) setValue(record.name.get(), record.value.copy());
  }
}

// Unlike copyAttributes, keeps namesakes as separate records. The source must be another node,
// since adding to the vector being walked could move it.
void AttributeNode::copyRecordsOf(const AttributeNode& source) {
  for (const AttributeRecord& record : source.attributes_) addValue(record.name.get(), record.value.copy());
}

const AttributeRecord* AttributeNode::firstAttribute() const {
  return attributes_.empty() ? nullptr : attributes_.data();
}

// The record must be one of this node's, and no record may be added or removed during the walk,
// since the step is plain pointer arithmetic.
const AttributeRecord* AttributeNode::nextAttribute(const AttributeRecord* record) const {
  return record == &attributes_.back() ? nullptr : record + 1;
}

// A stored -1 looks the same as a record of another kind.
int32_t AttributeNode::attributeInt32(const AttributeRecord* record) {
  return record->value.kind() == AttributeKind::kInt32 ? static_cast<int32_t>(record->value.number()) : -1;
}

int64_t AttributeNode::attributeInt64(const AttributeRecord* record) {
  // Anything but an int64 goes on to attributeInt32, so an int32 is widened and the other kinds
  // give -1.
  return record->value.kind() == AttributeKind::kInt64 ? record->value.number() : attributeInt32(record);
}

const AttributeItem* AttributeNode::attributeInt32List(const AttributeRecord* record) {
  return record->value.kind() == AttributeKind::kInt32List ? record->value.firstItem() : nullptr;
}

// A str counts as a list of one. The caller owns the returned array, and with copy the texts in it
// too; without copy they still belong to the record and must not be freed or outlive it.
char** AttributeNode::attributeStrings(bool copy, int32_t* count, const AttributeRecord* record) {
  std::vector<const char*> texts;
  if (record && record->value.kind() == AttributeKind::kStr) texts.push_back(record->value.text());
  if (record && record->value.kind() == AttributeKind::kStrList) {
    for (const AttributeItem* item = record->value.firstItem(); item; item = item->next) {
      texts.push_back(item->text.get());
    }
  }
  *count = static_cast<int32_t>(texts.size());
  // A null record, a number and an empty list all end here, with the count at 0.
  if (texts.empty()) return nullptr;

  // The array has one slot more than *count tells.
  GenBlock<char*> array = make_gen_block<char*>(texts.size() + 1);
  std::ranges::transform(texts, array.get(),
                         [copy](const char* text) { return copy ? gen_strdup(text) : const_cast<char*>(text); });
  return array.release();
}
