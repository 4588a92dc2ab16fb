// Owners of memory that comes from the allocator hooks.
//
//   GenString name(gen_strdup(text));   // released through gen_free_hook at the end of the scope
//   return name.release();              // where a public signature hands the block to its caller
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "shared/indgen/memory.h"

struct GenFree {
  void operator()(void* block) const { gen_free_hook(block); }
};

// One record. Its destructor is not run.
template <typename T>
using GenPtr = std::unique_ptr<T, GenFree>;

// An array, indexed with [].
template <typename T>
using GenBlock = std::unique_ptr<T[], GenFree>;

// A library string, which may be null.
using GenString = GenBlock<char>;

// Allocates `count` zero-filled elements. A count of 0 gives null.
template <typename T>
requires std::is_trivially_copyable_v<T> GenBlock<T> make_gen_block(size_t count) {
  // NOLINTNEXTLINE(bugprone-sizeof-expression): the elements may well be pointers.
  return GenBlock<T>(static_cast<T*>(gen_calloc_hook(count, sizeof(T))));
}
