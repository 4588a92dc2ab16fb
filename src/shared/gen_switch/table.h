// The hash table of registered switches.
#pragma once

#include <array>
#include <cstdint>

#include "shared/gen_switch/gen_switch.h"

// Entries are never removed or freed.
struct GSwitchTable {
  struct Entry {
    uint64_t key = 0;
    GSwitch* gsw = nullptr;
    Entry* next = nullptr;
  };

  std::array<Entry*, 8419> buckets{};
};

// Ignores case.
uint64_t GSwitch_Hash(const char* name);

// The record of that name, or null.
GSwitch* GSwitch_Lookup(const GSwitchTable& table, const char* name);

// Adds a record whose name, and the hash of it, the table does not hold yet.
void GSwitch_Insert(GSwitchTable& table, GSwitch* gsw);

// Whether two paths differ in nothing but case and the kind of separator. Null counts as "".
bool GSwitch_SameFile(const char* a, const char* b);
