// Lists of objects that are called back, and may change the list when they are.
#pragma once

#include <algorithm>
#include <vector>

// Removes the first entry that equals `value`. False when there is none.
template <typename T>
bool remove_first(std::vector<T>& list, const T& value) {
  const auto found = std::ranges::find(list, value);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

// Calls `visit` with each present entry, in order. An entry that an earlier call removed, and may have deleted, is
// skipped; one that a call adds waits for the next round.
template <typename T, typename Visitor>
void visit_listed(const std::vector<T>& list, Visitor visit) {
  for (const T& entry : std::vector<T>(list)) {
    if (std::ranges::find(list, entry) != list.end()) visit(entry);
  }
}
