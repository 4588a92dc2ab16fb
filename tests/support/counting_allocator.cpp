/*
 * Replaces the library's allocation hooks to keep the size of every live block and count
 * successful allocations. The hooks reach the object through current_ and leave the real work to
 * the default functions.
 */
#include "tests/support/counting_allocator.h"

CountingAllocator::CountingAllocator()
    : as_current_(current_, this),
      calloc_hook_(gen_calloc_hook, onCalloc),
      realloc_hook_(gen_realloc_hook, onRealloc),
      free_hook_(gen_free_hook, onFree) {}

size_t CountingAllocator::liveBytes() const {
  size_t total = 0;
  for (const auto& [block, size] : sizes_) total += size;
  return total;
}

void* CountingAllocator::note(void* block, size_t size) {
  if (!block) return nullptr;
  sizes_[block] = size;
  ++allocations_;
  return block;
}

void* CountingAllocator::onCalloc(size_t count, size_t size) {
  return current_->note(gen_default_calloc(count, size), count * size);
}

void* CountingAllocator::onRealloc(void* block, int64_t size) {
  // The default passes these two cases on to the other hooks, which count them.
  if (!block || size <= 0) return gen_default_realloc(block, size);
  // The block may move, so its old entry goes first and note() records the new address and size.
  current_->sizes_.erase(block);
  return current_->note(gen_default_realloc(block, size), size);
}

void CountingAllocator::onFree(void* block) {
  current_->sizes_.erase(block);
  gen_default_free(block);
}
