// Sorting and searching arrays of `count` elements of `size` bytes.
#pragma once

#include <cstddef>

// Negative, 0 or positive as `a` orders before, with or after `b`. `context` is the caller's, passed through.
using ElementCompare = int (*)(void* context, const void* a, const void* b);

// Exchanges two elements. The sorts move elements in no other way; null stands for gen_memswap.
using ElementSwap = void (*)(void* a, void* b, size_t size);

// Never allocates. Equal elements may end in any order, and many elements of very few values can take quadratic time.
void gen_qsort(void* context, void* base, size_t count, size_t size, ElementCompare compare, ElementSwap swap);

// Equal elements keep their order. Allocates for more than 64 elements.
void gen_stablesort(void* context, void* base, size_t count, size_t size, ElementCompare compare, ElementSwap swap);

// An element of a sorted array that equals the key, or null. The key is the comparison's `a`.
const void* gen_bsearch(void* context, const void* key, const void* base, size_t count, size_t size,
                        ElementCompare compare);

void gen_memswap(void* a, void* b, size_t size);

// Orders an array of `const char*` by gen_strcmp.
int gen_cmp_strptr(void* context, const void* a, const void* b);
