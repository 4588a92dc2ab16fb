#pragma once

#include <cstddef>

// Negative, 0 or positive as the element at `a` orders before, with or after the one at `b`.
using UTCompare = int (*)(void* context, const void* a, const void* b);

// Sorts an array whose elements can be moved byte by byte. When `stable`, equal elements keep their order.
void ut_sort(bool stable, void* context, void* elements, size_t count, size_t element_size, UTCompare compare);
