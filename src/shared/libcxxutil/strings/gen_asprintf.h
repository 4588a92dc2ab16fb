// Formatting, in the language of shared/format/format.h, into a new library string.
#pragma once

#include <cstdarg>

#include "shared/format/format.h"

// The caller frees the result through gen_free_hook. A null format is reported and gives null.
[[nodiscard]] char* gen_asprintf(const char* format, ...);
[[nodiscard]] char* gen_vasprintf(const char* format, va_list arguments);

// gen_vformat, unless the sink or the format is null: that is reported under `name` and gives false.
bool gen_guarded_vformat(void* sink, const char* name, gen_fmt_putc output, const char* format, va_list arguments);
