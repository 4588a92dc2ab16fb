// Target addresses as text. A scratch text is not freed, and lasts until eight more have been made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/flash/gadr/gadr.h"

// A scratch text of what the address mode sees: padded to its width ("0x00001000"), or without leading zeros.
const char* gadr_print(gadr a);
const char* gadr_print_short(gadr a);

// The longest text of gadr_sprint, with its terminator.
inline constexpr size_t kGadrTextSize = 20;

// Writes the low `byte_size` bytes in hexadecimal, whatever the mode, and returns the buffer. A separator other than 0
// stands between the halves. A size of 0, or one of up to 4 when the high half is in use, drops leading zeros instead;
// zero is then "0". Any size outside 0 to 8 writes all 16 digits.
char* gadr_sprint(gadr a, char* buffer, int byte_size, char separator);

// The same into a block that the caller frees, and into a scratch text.
char* gadr_sprint_alloc(gadr a, int byte_size);
char* gadr_sprint_tmp(gadr a, int byte_size, char separator);

// As gadr_sprint_tmp, but "0x0" for zero at size 0.
const char* gadr_to_string(gadr a, int byte_size, char separator);

// Reads up to 16 hexadecimal digits, after optional white space and "0x" and with an optional "_" after the eighth, and
// returns the position after them. Stores the low half divided by `scale`, cut to an offset in the 16-bit modes. 64-bit
// mode stores all, undivided, and reports a scale other than 1 as an error.
const char* gadr_scan(const char* text, uint32_t scale, gadr& a);

// Scans at *cursor and advances it. False when it did not move.
bool gadr_scan_next(const char** cursor, uint32_t scale, gadr& a);

// Reads what gadr_sprint writes, or a 32-bit number in C notation, and returns the position after it. A separator of 0
// means "_". A null text gives the invalid address and null.
const char* gadr_parse(gadr& a, const char* text, char separator);
