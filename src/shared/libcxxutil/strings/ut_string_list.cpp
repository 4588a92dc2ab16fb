#include "shared/libcxxutil/strings/ut_string_list.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "shared/sort/sort.h"

UTStringList& UTStringList::operator=(const UTStringList& other) {
  if (&other != this) values_.assign(&other.values_);
  return *this;
}

void UTStringList::pushBack(const char* first, const char* second, const char* third) {
  values_.pushBack({})->value.assignConcat(first, second, third);
}

void UTStringList::pushFront(const char* first, const char* second, const char* third) {
  values_.pushFront({})->value.assignConcat(first, second, third);
}

void UTStringList::append(const UTStringList* other) {
  if (other) values_.appendAll(&other->values_);
}

void UTStringList::popBack() {
  if (!empty()) remove(last());
}

void UTStringList::subtract(const UTStringList* other) {
  if (!other) return;
  for (Node* node = first(); node;) node = other->find(node->value) ? remove(node) : node->next;
}

bool UTStringList::operator==(const UTStringList& other) const {
  return count() == other.count() && std::equal(begin(), end(), other.begin());
}

void UTStringList::sort(bool stable, bool unique, ElementCompare compare) {
  if (count() < 2) return;
  // A UTString is one pointer, so the sorts may exchange two byte by byte.
  std::vector<UTString> sorted(begin(), end());
  (stable ? gen_stablesort : gen_qsort)(nullptr, sorted.data(), sorted.size(), sizeof(UTString), compare, nullptr);
  if (unique) sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

  std::move(sorted.begin(), sorted.end(), values_.begin());
  while (count() > std::ssize(sorted)) popBack();
}

void UTStringList::join(const char* separator, UTString* destination) const {
  if (empty() || !destination) return;
  const UTString between(separator);  // It may lie in the destination.
  bool separate = !destination->empty();

  int32_t total = separate ? 0 : -between.length();
  for (const UTString& value : values_) total += between.length() + value.length();

  char* output = destination->extend(total);
  for (const UTString& value : values_) {
    if (std::exchange(separate, true)) output = std::ranges::copy(between.view(), output).out;
    output = std::ranges::copy(value.view(), output).out;
  }
}

void UTStringList::split(const UTString& separators, const UTString& text) {
  const char* piece = text;
  while (*(piece += std::strspn(piece, separators)) != '\0') {
    const size_t length = std::strcspn(piece, separators);
    pushBack(UTString(piece, static_cast<int32_t>(length)));
    piece += length;
  }
}

UTStringList* ut_new_string_list(const UTStringList* list) { return list ? new UTStringList(*list) : nullptr; }

int ut_compare_strings(void* /*context*/, const void* a, const void* b) {
  return std::strcmp(*static_cast<const UTString*>(a), *static_cast<const UTString*>(b));
}
