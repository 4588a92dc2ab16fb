// The library's own printf-style formatter. Its language differs from the standard one ("%I64x", a 32-bit "%ld"), so
// its front-ends carry no format attribute. "%n" is live: pass text from outside through "%s", never as the format.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Receives one byte of output as its signed value. The result is ignored.
using gen_fmt_putc = int (*)(int byte, void* user_data);

// Formats through `output`, or only counts when that is null. Returns the length of the whole text, or -1 when a wide
// character cannot be converted. A null format gives "(null)".
int gen_vformat(void* user_data, gen_fmt_putc output, const char* format, va_list arguments);

// Formats into a buffer, which is always terminated unless `size` is 0. Returns the length that the whole text needs,
// so a result of `size` or more means that it was cut; -1 as for gen_vformat.
int gen_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
int gen_snprintf(char* buffer, size_t size, const char* format, ...);

// Extension point for assertion failures. Records no stack: stores 0 through `out` unless that is null.
void gen_dump_stack(uint64_t* out, const char* reason);
