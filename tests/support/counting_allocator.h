#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>

#include "shared/indgen/memory.h"
#include "shared/owners/scope_exit.h"

// Counts what goes through the allocator hooks for as long as it lives. Blocks from before are not counted. From the
// utility layer up, operator new takes the hooks too, so the test's own containers count as well.
class CountingAllocator {
 public:
  CountingAllocator();

  // Blocks handed out, resized ones included.
  size_t allocations() const { return allocations_; }

  size_t liveBlocks() const { return sizes_.size(); }
  size_t liveBytes() const;

 private:
  // Keeps the bookkeeping itself away from the hooks.
  template <typename T>
  struct Unhooked {
    using value_type = T;
    Unhooked() = default;
    template <typename Other>
    Unhooked(const Unhooked<Other>&) {}
    T* allocate(size_t count) { return static_cast<T*>(std::malloc(count * sizeof(T))); }
    void deallocate(T* block, size_t) { std::free(block); }
    bool operator==(const Unhooked&) const = default;
  };

  static void* onCalloc(size_t count, size_t size);
  static void* onRealloc(void* block, int64_t size);
  static void onFree(void* block);
  void* note(void* block, size_t size);

  static inline CountingAllocator* current_ = nullptr;

  std::map<void*, size_t, std::less<>, Unhooked<std::pair<void* const, size_t>>> sizes_;
  size_t allocations_ = 0;
  ScopedValue<CountingAllocator*> as_current_;
  ScopedValue<decltype(gen_calloc_hook)> calloc_hook_;
  ScopedValue<decltype(gen_realloc_hook)> realloc_hook_;
  ScopedValue<decltype(gen_free_hook)> free_hook_;
};
