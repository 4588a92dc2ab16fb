// Objects take their memory from the allocator hooks: they start zero-filled, and allocation never gives null.
//
// All forms are replaced, as a block from one may be released through another. Those for over-aligned types are a
// family of their own, and stay with the run-time.
#include <cstddef>
#include <new>

#include "shared/indgen/memory.h"

void* operator new(size_t size) { return gen_calloc_hook(1, size); }
void* operator new[](size_t size) { return gen_calloc_hook(1, size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return gen_calloc_hook(1, size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return gen_calloc_hook(1, size); }

void operator delete(void* block) noexcept { gen_free_hook(block); }
void operator delete[](void* block) noexcept { gen_free_hook(block); }
void operator delete(void* block, size_t) noexcept { gen_free_hook(block); }
void operator delete[](void* block, size_t) noexcept { gen_free_hook(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { gen_free_hook(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { gen_free_hook(block); }
