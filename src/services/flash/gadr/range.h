// Placing an address against a half-open range [start, end), by the bits that the address mode sees.
//
// A range whose end is below its start wraps past the top of the address space when the two are more than half of it
// apart; in 64-bit mode, when the start is in the last 4 GiB and the end in the first. Otherwise it is reversed.
#pragma once

#include <cstdint>

#include "services/flash/gadr/gadr.h"

bool gadr_range_ordered(gadr start, gadr end);
inline bool gadr_range_reversed(gadr start, gadr end) { return !gadr_range_ordered(start, end); }

// -1 below the range, 0 inside, 1 above. What a wrapping range leaves out counts as below. Nothing is inside a reversed
// range, and an x that is not between its bounds draws a warning.
int gadr_range_pos(gadr x, gadr start, gadr end);
inline bool gadr_in_range(gadr x, gadr start, gadr end) { return gadr_range_pos(x, start, end) == 0; }
inline bool gadr_below_range(gadr x, gadr start, gadr end) { return gadr_range_pos(x, start, end) < 0; }
inline bool gadr_above_range(gadr x, gadr start, gadr end) { return gadr_range_pos(x, start, end) > 0; }

// The same with end = start + length.
int gadr_range_pos_len(gadr x, gadr start, int32_t length);
int gadr_range_pos_len64(gadr x, gadr start, uint64_t length);

// With 32-bit bounds, which wrap at 32 bits even in 64-bit mode. There an x beyond 32 bits is above the first form's
// range, while the second form's may reach it.
int gadr_range_pos_u32(gadr x, uint32_t start, uint32_t end);
int gadr_range_pos_u32_len(gadr x, uint32_t start, int32_t length);
