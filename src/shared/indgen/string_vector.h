// Vectors of library strings, held as an array and a count. The vector owns its strings; the empty one is {null, 0}.
#pragma once

void gen_strvec_init(char*** items, int* count);

// Releases the strings and the array, and leaves the vector empty.
void gen_strvec_free(char*** items, int* count);

// Append a copy of the text, or of at most `n` bytes of it, and return that copy.
char* gen_strvec_append(char*** items, int* count, const char* text);
char* gen_strvec_appendn(char*** items, int* count, const char* text, int n);

// Makes a new vector from `n` strings of `source`, or with -1 from all before its first null entry. With `terminate`
// the array ends in a null entry that is not counted. A null source gives the empty vector. `count` may be null.
void gen_strvec_copy(char*** items, int* count, const char* const* source, int n, bool terminate);

// The index of the first item that equals the text, ignoring case unless `exact`; else -1, also for null arguments.
int gen_strvec_find(const char* const* items, int count, const char* text, bool exact);
