// Texts in the run-time library's current locale, where a character may take more than one byte.
#pragma once

#include <cstdint>

// setlocale. A change, as opposed to a query, refreshes gen_mbcurmax.
const char* gen_setlocale(int category, const char* locale);

// The longest character of the locale that gen_setlocale last set; 8 before that and after a failed change.
int gen_mbcurmax();

constexpr bool gen_ishighbyte(int c) { return (c & 0x80) != 0; }

// The bytes in the character at `position`: -1 for null, 0 at the terminator, 1 for an invalid or cut-off character.
int gen_mbcharlen(const char* position);

// The units before the first 0. Null gives 0.
int gen_wcslen16(const char16_t* text);

// A new string with the characters in reverse order. Null for a null or empty text, or one that does not convert.
char* gen_mbsreverse(const char* text);

// Which character boundary to find near a limit in bytes.
enum MbScanMode : int {
  kMbLast = 0,   // The start of the last character that lies within the limit; the terminator counts as one.
  kMbFit = 1,    // The end of the whole characters within the limit.
  kMbCover = 2,  // The end of the character that holds the byte at the limit.
};

// Returns the boundary, or null for a null text, which leaves the outputs alone. Each output may be null; they receive
// the boundary's offset, the characters before it and the length of the character examined last. A negative limit
// counts as 0.
const char* gen_mbscan(const char* text, int limit, MbScanMode mode, bool stop_at_invalid, int* offset, int* count,
                       int* length);

// One result of gen_mbscan each, in the mode that the name says. For a null text the numeric ones give kMbNullText.
inline constexpr int kMbNullText = -0x10000000;

const char* gen_mblast(const char* text, int limit);
int gen_mblast_off(const char* text, int limit);
int gen_mblast_count(const char* text, int limit);
int gen_mblast_len(const char* text, int limit);

const char* gen_mbfit(const char* text, int limit);
int gen_mbfit_off(const char* text, int limit);
int gen_mbfit_count(const char* text, int limit);
int gen_mbfit_len(const char* text, int limit);

const char* gen_mbcover(const char* text, int limit);
int gen_mbcover_off(const char* text, int limit);
int gen_mbcover_count(const char* text, int limit);
int gen_mbcover_len(const char* text, int limit);
