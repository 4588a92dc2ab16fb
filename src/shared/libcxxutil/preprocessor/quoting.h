// The double-quoted strings of attribute files. A character of several bytes in the current locale is always copied
// whole. These escapes differ from those of shared/indgen/escape.h for the bytes 1 to 3 and for "\4" to "\7".
#pragma once

#include <string>

// What follows the backslash when `byte` is written escaped; 0 for a byte that is written as it is.
char ut_escape_letter(char byte);

// Appends the character at `text` as it is written between quotes, and returns the next one.
const char* append_escaped_character(std::string& out, const char* text);

// The end of the character at `text` between quotes, where a backslash and the byte after it count as one.
const char* quoted_character_end(const char* text);

// Returns the text escaped and between double quotes, which the caller frees. Null gives null.
char* ut_quote(const char* text);

// The first byte after the quoted string that `text` begins with; the terminator when the closing quote is missing.
const char* ut_quoted_end(const char* text);

// Writes the contents of the quoted string that `source` begins with, its escapes undone, and returns `destination`.
// The result is never longer than the source, so the two may be the same.
char* ut_unquote(char* destination, const char* source);

// The same as a copy that the caller frees; `end`, unless null, receives ut_quoted_end. Null, with `end` untouched,
// when the text does not begin with a double quote.
char* ut_unquote_dup(const char* text, const char** end);
