#pragma once

#include <cstddef>

// The number of values from `position`, just inside a "[", up to its "]" or the end of the text.
size_t count_ascii_elements(const char* position);
