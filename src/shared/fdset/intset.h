// A map from integers to sets of bits, for use in cycles of filling and emptying: it keeps its storage for ever.
#pragma once

#include <cstdint>

struct gen_intset {
  struct Node {
    int32_t key = 0;
    uint32_t bits = 0;
    Node* next = nullptr;
  };

  int32_t bucket_count = 0;  // 0 or a power of two.
  int32_t entry_count = 0;
  Node** buckets = nullptr;
  Node* free_list = nullptr;
};

// Empties the map, first creating it when `map` is null.
void gen_intset_reset(gen_intset*& map);
void gen_intset_clear(gen_intset* map);

// Adds `bits` to those that the key has.
void gen_intset_add(gen_intset* map, int32_t key, uint32_t bits);

// The key's bits within `mask`; 0 for an absent key.
uint32_t gen_intset_get(const gen_intset* map, int32_t key, uint32_t mask);

// The link that holds the key's node, or the null link that ends its chain. Null while the map has no buckets.
gen_intset::Node** gen_intset_find(const gen_intset* map, int32_t key);
