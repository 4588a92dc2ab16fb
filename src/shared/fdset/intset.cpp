#include "shared/fdset/intset.h"

#include <algorithm>
#include <span>
#include <utility>

#include "shared/fdset/allocate.h"
#include "shared/indgen/memory.h"

namespace {

using Node = gen_intset::Node;

constexpr int32_t kFirstBucketCount = 16;

// Socket numbers are multiples of 4, so their low bits alone would crowd a quarter of the buckets.
uint64_t mix(int32_t key) {
  auto hash = static_cast<uint64_t>(int64_t{key});
  hash += ~(hash << 15);
  hash ^= hash >> 10;
  hash += hash << 3;
  hash ^= hash >> 6;
  hash += ~(hash << 11);
  return hash ^ (hash >> 16);
}

Node* pop(Node*& chain) {
  Node* node = chain;
  chain = std::exchange(node->next, nullptr);
  return node;
}

bool grow(gen_intset* map) {
  const int32_t old_count = map->bucket_count;
  const int32_t new_count = std::max(2 * old_count, kFirstBucketCount);
  Node** buckets = require_memory<Node*>(gen_reallocarray(map->buckets, new_count, sizeof(Node*)));
  if (!buckets) return false;
  std::fill(buckets + old_count, buckets + new_count, nullptr);
  map->buckets = buckets;
  map->bucket_count = new_count;

  // A node stays in its bucket or moves to the new half, so none is met twice.
  for (Node*& bucket : std::span(buckets, old_count)) {
    for (Node* chain = std::exchange(bucket, nullptr); chain;) {
      Node* node = pop(chain);
      *gen_intset_find(map, node->key) = node;
    }
  }
  return true;
}

}  // namespace

void gen_intset_reset(gen_intset*& map) {
  if (!map) map = require_memory<gen_intset>(gen_calloc_hook(1, sizeof(gen_intset)));
  if (map) gen_intset_clear(map);
}

void gen_intset_clear(gen_intset* map) {
  for (Node*& bucket : std::span(map->buckets, map->bucket_count)) {
    while (bucket) {
      Node* node = pop(bucket);
      node->next = std::exchange(map->free_list, node);
    }
  }
  map->entry_count = 0;
}

void gen_intset_add(gen_intset* map, int32_t key, uint32_t bits) {
  if (map->entry_count == map->bucket_count && !grow(map)) return;
  Node*& node = *gen_intset_find(map, key);
  if (!node) {
    node = map->free_list ? pop(map->free_list) : require_memory<Node>(gen_calloc_hook(1, sizeof(Node)));
    if (!node) return;
    *node = {.key = key};
    ++map->entry_count;
  }
  node->bits |= bits;
}

uint32_t gen_intset_get(const gen_intset* map, int32_t key, uint32_t mask) {
  Node** link = gen_intset_find(map, key);
  return link && *link ? (*link)->bits & mask : 0;
}

Node** gen_intset_find(const gen_intset* map, int32_t key) {
  if (map->bucket_count == 0) return nullptr;
  Node** link = &map->buckets[mix(key) % map->bucket_count];
  while (*link && (*link)->key != key) link = &(*link)->next;
  return link;
}
