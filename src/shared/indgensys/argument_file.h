// Argument files, which get round the limit on a command line's length: "@@name" stands for the lines of that file.
//
// The format has no escapes, so empty arguments and leading white space do not survive it. The argument
// "-remove_atatfile", wherever it stands, is dropped and has the file deleted.
#pragma once

#include <cstddef>

// Expands each "@@" argument after entry 0; what a file inserts is not expanded again, and an argument whose file
// cannot be read stays. Returns `argv` itself when nothing was expanded, else a new null-terminated array, which the
// caller frees. The inserted texts last until the process ends.
char** gen_expandatfiles(char** argv, int count, int* new_count);

// Returns such a new array with the entry at *index replaced by the lines of `file`. *count becomes its length and
// *index the position of the last line, or of the entry before when there is none. Null when the file cannot be read.
char** gen_expandatfile(const char* file, char** argv, int* index, int* count);

// When the arguments, each with its terminator, take `limit` bytes or more, moves them all to a temporary file and
// leaves one "@@" argument in the null-terminated vector, which should not include the program name. Returns that
// argument, which the caller frees, or null when the vector was left alone. A file that cannot be written is fatal.
char* gen_writeatfile(char** argv, size_t limit);
