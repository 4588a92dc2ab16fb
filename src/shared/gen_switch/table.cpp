#include "shared/gen_switch/table.h"

#include <algorithm>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/strings.h"

uint64_t GSwitch_Hash(const char* name) {
  uint64_t hash = 0;
  for (const char c : std::string_view(or_empty(name))) hash = hash * 37 + static_cast<int8_t>(ascii_lower(c));
  return hash;
}

GSwitch* GSwitch_Lookup(const GSwitchTable& table, const char* name) {
  const uint64_t hash = GSwitch_Hash(name);
  for (const auto* entry = table.buckets[hash % table.buckets.size()]; entry; entry = entry->next) {
    if (entry->key == hash && gen_strequal(entry->gsw->name, name)) return entry->gsw;
  }
  return nullptr;
}

void GSwitch_Insert(GSwitchTable& table, GSwitch* gsw) {
  const uint64_t hash = GSwitch_Hash(gsw->name);
  GSwitchTable::Entry** link = &table.buckets[hash % table.buckets.size()];
  for (; *link; link = &(*link)->next) {
    ASSERT(hash != (*link)->key && !gen_strequal(gsw->name, (*link)->gsw->name),
           "hash_val != entry->key && !gen_strequal(gsw->name, entry->gsw->name)");
  }
  *link = new GSwitchTable::Entry{hash, gsw};
}

bool GSwitch_SameFile(const char* a, const char* b) {
  const auto fold = [](char c) { return gen_isdirsep(c) ? '/' : ascii_lower(c); };
  return std::ranges::equal(std::string_view(or_empty(a)), std::string_view(or_empty(b)), {}, fold, fold);
}
