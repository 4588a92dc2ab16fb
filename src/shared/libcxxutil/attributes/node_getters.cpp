// Typed reading of a node's attributes.

#include <cstdint>

#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/escape.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/attributes/attribute_node.h"

namespace {

using enum AttributeKind;

// The record's value, when it can serve as that kind.
const AttributeValue* value_as(const AttributeRecord* record, AttributeKind kind) {
  if (!record) return nullptr;
  const AttributeKind actual = record->value.kind();
  // The parser stores a number that fits as an int32, so a request for an int64 has to accept that
  // too. The reverse could lose bits and is refused.
  return actual == kind || (actual == kInt32 && kind == kInt64) ? &record->value : nullptr;
}

// Null stands for a missing record, a record of another kind and an empty list alike.
const AttributeItem* items_as(const AttributeRecord* record, AttributeKind kind) {
  const AttributeValue* value = value_as(record, kind);
  return value ? value->firstItem() : nullptr;
}

// The whole text has to be a number: "12" gives 12, while "12k" stops at the k and gives the
// fallback.
template <typename Signed, typename Unsigned>
Signed whole_number(const char* text, Unsigned (*convert)(const char*, const char**, int), Signed fallback) {
  if (!text) return fallback;
  const char* end = nullptr;
  const Unsigned number = convert(text, &end, 0);
  // A result with all bits set is taken as the mark of overflow, so a text that spells exactly
  // that value gets the fallback as well.
  const bool overflowed = number == ~Unsigned{0};
  return *end != '\0' || overflowed ? fallback : static_cast<Signed>(number);
}

// Catches a drive path whose backslash was read as an escape: "c:\temp" then has a tab after the
// colon instead of a separator. It only warns, and the path is returned unchanged. A null path
// passes through.
const char* checked_filename(const char* name, const char* path) {
  if (path && is_ascii_letter(path[0]) && path[1] == ':' && !gen_isdirsep(path[2])) {
    gen_warning("filename attribute \"%s\" appears to not have been backslashed \"%s\"", or_empty(name), path);
  }
  return path;
}

}  // namespace

// A record of the wrong kind counts as missing. Besides the warning, the node keeps a mark in its
// flags, which is why the require methods are not const.
const AttributeRecord* AttributeNode::requireAttribute(const char* name, AttributeKind kind) {
  if (const AttributeRecord* record = findAttribute(name); value_as(record, kind)) return record;
  flags |= kMissingRequired;
  gen_warning("\"%s\": is missing required %s attribute \"%s\"", GenString(getPath(true)).get(),
              ut_attribute_kind_name(kind), or_empty(name));
  return nullptr;
}

// The fallback covers a missing record or one of another kind. A str that was stored with null
// text gives null, not the fallback.
const char* AttributeNode::getStr(const char* name, const char* fallback) const {
  const AttributeValue* value = value_as(findAttribute(name), kStr);
  return value ? value->text() : fallback;
}

// An int64 record gives the fallback, even when its number would fit.
int32_t AttributeNode::getInt32(const char* name, int32_t fallback) const {
  const AttributeValue* value = value_as(findAttribute(name), kInt32);
  return value ? static_cast<int32_t>(value->number()) : fallback;
}

int64_t AttributeNode::getInt64(const char* name, int64_t fallback, bool zero_extend) const {
  const AttributeValue* value = value_as(findAttribute(name), kInt64);
  if (!value) return fallback;
  // An int32 is held widened with its sign, so -1 comes back as -1, or as 4294967295 with
  // zero_extend. A record stored as int64 is not affected.
  return zero_extend && value->kind() == kInt32 ? static_cast<uint32_t>(value->number()) : value->number();
}

// The parser stores booleans as the int32 values 1 and 0; another nonzero int32 also reads as
// true.
bool AttributeNode::getBool(const char* name, bool fallback) const { return getInt32(name, fallback) != 0; }

const AttributeItem* AttributeNode::getStrList(const char* name) const {
  return items_as(findAttribute(name), kStrList);
}

const AttributeItem* AttributeNode::getInt32List(const char* name) const {
  return items_as(findAttribute(name), kInt32List);
}

// requireAttribute does the warning and marking, then the plain getter looks the name up again to
// read the value. The other scalar require methods follow the same two steps.
const char* AttributeNode::requireStr(const char* name, const char* fallback) {
  return requireAttribute(name, kStr) ? getStr(name, fallback) : fallback;
}

int32_t AttributeNode::requireInt32(const char* name, int32_t fallback) {
  return requireAttribute(name, kInt32) ? getInt32(name, fallback) : fallback;
}

int64_t AttributeNode::requireInt64(const char* name, int64_t fallback, bool zero_extend) {
  return requireAttribute(name, kInt64) ? getInt64(name, fallback, zero_extend) : fallback;
}

bool AttributeNode::requireBool(const char* name, bool fallback) { return requireInt32(name, fallback) != 0; }

const AttributeItem* AttributeNode::requireStrList(const char* name) {
  // A list that is present but empty gives null without a warning.
  return items_as(requireAttribute(name, kStrList), kStrList);
}

const AttributeItem* AttributeNode::requireInt32List(const char* name) {
  return items_as(requireAttribute(name, kInt32List), kInt32List);
}

// The text is converted first and becomes the fallback of the integer lookup. Both lookups find
// the same record, so an int32 record makes getStr give null and the caller's fallback goes
// through unchanged.
int32_t AttributeNode::getInt32OrText(const char* name, int32_t fallback) const {
  return getInt32(name, whole_number(getStr(name, nullptr), gen_strtoul, fallback));
}

int64_t AttributeNode::getInt64OrText(const char* name, int64_t fallback, bool zero_extend) const {
  // zero_extend applies to a stored int32 and not to a number that was read from text.
  return getInt64(name, whole_number(getStr(name, nullptr), gen_strtoull, fallback), zero_extend);
}

int32_t AttributeNode::requireInt32OrText(const char* name, int32_t fallback) {
  // The integer is tested without a warning, so one is given only when the record is neither an
  // integer nor a str; it then names the str kind. A str that is not a number gives the fallback
  // with no warning.
  if (!value_as(findAttribute(name), kInt32)) requireAttribute(name, kStr);
  return getInt32OrText(name, fallback);
}

int64_t AttributeNode::requireInt64OrText(const char* name, int64_t fallback, bool zero_extend) {
  // This test accepts an int32 record too, through value_as.
  if (!value_as(findAttribute(name), kInt64)) requireAttribute(name, kStr);
  return getInt64OrText(name, fallback, zero_extend);
}

char* AttributeNode::requireStrQuoted(const char* name, const char* fallback) {
  return gen_dquote(requireStr(name, fallback));
}

char* AttributeNode::requireStrEscaped(const char* name, const char* fallback) {
  return gen_escapestr(requireStr(name, fallback));
}

const char* AttributeNode::getFilename(const char* name, const char* fallback) const {
  // The fallback is checked like a stored path; the name serves only for the warning.
  return checked_filename(name, getStr(name, fallback));
}

const char* AttributeNode::requireFilename(const char* name, const char* fallback) {
  return checked_filename(name, requireStr(name, fallback));
}

// A missing child is treated like a missing attribute and gives the fallback.
const char* AttributeNode::getChildStr(const char* child, const char* name, const char* fallback) const {
  const AttributeNode* node = findChild(child);
  return node ? node->getStr(name, fallback) : fallback;
}

int32_t AttributeNode::getChildInt32(const char* child, const char* name, int32_t fallback) const {
  const AttributeNode* node = findChild(child);
  return node ? node->getInt32(name, fallback) : fallback;
}

int64_t AttributeNode::getChildInt64(const char* child, const char* name, int64_t fallback) const {
  const AttributeNode* node = findChild(child);
  // An int32 found here keeps its sign, since the child getters offer no zero extension.
  return node ? node->getInt64(name, fallback, false) : fallback;
}

bool AttributeNode::getChildBool(const char* child, const char* name, bool fallback) const {
  const AttributeNode* node = findChild(child);
  return node ? node->getBool(name, fallback) : fallback;
}

// A missing child gives the fallback with no warning or mark from here. When the child exists but
// lacks the attribute, the warning names the child's path and the mark is set on the child.
const char* AttributeNode::requireChildStr(const char* child, const char* name, const char* fallback) {
  AttributeNode* node = findChild(child);
  return node ? node->requireStr(name, fallback) : fallback;
}

int32_t AttributeNode::requireChildInt32(const char* child, const char* name, int32_t fallback) {
  AttributeNode* node = findChild(child);
  return node ? node->requireInt32(name, fallback) : fallback;
}

int64_t AttributeNode::requireChildInt64(const char* child, const char* name, int64_t fallback) {
  AttributeNode* node = findChild(child);
  return node ? node->requireInt64(name, fallback, false) : fallback;
}

// Either level may be missing, and the fallback is then returned without a warning from here, as
// in requireChildStr.
const char* AttributeNode::requireGrandchildStr(const char* child, const char* grandchild, const char* name,
                                                const char* fallback) {
  AttributeNode* node = findChildPath(child, grandchild);
  return node ? node->requireStr(name, fallback) : fallback;
}

int32_t AttributeNode::requireGrandchildInt32(const char* child, const char* grandchild, const char* name,
                                              int32_t fallback) {
  AttributeNode* node = findChildPath(child, grandchild);
  return node ? node->requireInt32(name, fallback) : fallback;
}

int64_t AttributeNode::requireGrandchildInt64(const char* child, const char* grandchild, const char* name,
                                              int64_t fallback) {
  AttributeNode* node = findChildPath(child, grandchild);
  return node ? node->requireInt64(name, fallback, false) : fallback;
}
