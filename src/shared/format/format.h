// The library's own printf-style formatter. Its language differs from the standard one, so its front-ends carry no
// format attribute. "%n" is live: pass text from outside through "%s", never as the format.
//
//   - "ll", "L", "j", "z", "t", "I" and "I64" take 64-bit integers. "l" takes a 32-bit one, or 16-bit characters.
//   - Blanks may stand before the length modifier, and the conversion letter may be of either case.
//   - "%p" is "%llx", and "%S" and "%C" are narrow. A byte that names no conversion prints itself.
//   - Floating values are always doubles. They have at most 17 significant digits, the last two or three of which may
//     be off, and ties round up.
//
// Nothing here allocates or keeps state.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Receives one byte of output as its signed value. The result is ignored.
using gen_fmt_putc = int (*)(int byte, void* user_data);

// Formats through `output`, or only counts when that is null. Returns the length of the whole text, or -1 when a wide
// character cannot be converted or the text is longer than an int can count. A null format gives "(null)".
int gen_vformat(void* user_data, gen_fmt_putc output, const char* format, va_list arguments);

// Formats into a buffer, which is always terminated unless `size` is 0. Returns the length that the whole text needs,
// so a result of `size` or more means that it was cut; -1 as for gen_vformat.
int gen_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
int gen_snprintf(char* buffer, size_t size, const char* format, ...);

// Why a directive was refused.
enum FormatError : int { kFormatOk = 0, kFormatCountStore = 1, kFormatNullString = 2, kFormatBadWideCharacter = 3 };

// gen_vformat that advances the caller's list. With an `error` to store to it is strict: it also refuses "%n" and a
// null string, storing the reason and returning -1. Success leaves *error alone.
int gen_doformat(void* user_data, gen_fmt_putc output, const char* format, va_list& arguments, FormatError* error);

// gen_vsnprintf that advances the caller's list. With `on_error` it is strict, and a refusal gives that one's result.
int gen_vsnprintf_ex(char* buffer, size_t size, const char* format, va_list& arguments, int (*on_error)(FormatError));

// The bytes before the terminator, but at most `limit`; no byte beyond those is read.
size_t gen_fmt_strnlen(const char* text, size_t limit);

// Extension point for assertion failures. Records no stack: stores 0 through `out` unless that is null.
void gen_dump_stack(uint64_t* out, const char* reason);
