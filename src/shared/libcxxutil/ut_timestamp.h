// The local time of day as HH:MM:SS.uuuuuu, for the front of log lines.
#pragma once

#include <cstddef>

// Holds a stamp without suffix, and its NUL.
inline constexpr size_t kTimestampSize = 16;

// Writes the stamp and the suffix, cut to fit, and returns the length of the whole.
int ut_format_timestamp(char* buffer, size_t size, const char* suffix);

// The stamp as a new library string.
[[nodiscard]] char* ut_new_timestamp();

// The stamp in a buffer that the next call overwrites.
const char* ut_static_timestamp();
