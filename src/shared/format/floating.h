// Inside the formatter: the conversions a, e, f and g. Those that take a record output a field and return its length,
// or -1 without output when it would be longer than kLongestText.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>

#include "shared/format/field.h"

// The sign character, if there is one, and then digits or a word.
using FloatText = std::array<char, 48>;

// Formats the next argument.
int gen_fmt_double(const gen_fmtspec& spec, va_list& arguments);
int gen_fmt_float(gen_fmtspec spec, double value);

// Starts the text with the value's sign. For an infinity or a NaN, adds the word and returns true.
bool gen_fmt_infnan(FloatText& text, const gen_fmtspec& spec, double value);

// Format a finite value whose sign gen_fmt_infnan has put into the text.
int gen_fmt_hexfloat(FloatText& text, gen_fmtspec spec, double value);
int gen_fmt_decfloat(FloatText& text, const gen_fmtspec& spec, double value);

// Outputs `count` bytes: those of the text, then zeros.
void gen_fmt_zerofill(const char* text, int64_t count, void* user_data, gen_fmt_putc output);
