// Argument vectors: null-terminated arrays of library strings, with the count held beside them.
#pragma once

#include <memory>

// A new vector with copies of the first `argc` entries.
[[nodiscard]] char** ut_argv_dup(const char* const* argv, int argc);

// Releases the strings and the array. Null is ignored.
void ut_argv_free(char** argv);

struct ArgvFree {
  void operator()(char** argv) const { ut_argv_free(argv); }
};

// Owns a vector, which may be null.
using OwnedArgv = std::unique_ptr<char*[], ArgvFree>;

// The number of entries before the null one; 0 for null.
int count_arguments(const char* const* argv);

// Insert a copy of the text, or of every entry of a vector, before `position`, and replace the array by a new one. A
// position outside 0 to *argc does nothing.
void ut_argv_insert(char*** argv, int* argc, int position, const char* text);
void ut_argv_insert_all(char*** argv, int* argc, int position, const char* const* texts);

// The removing functions close the gap in place and free no string, so they also work on the vector given to main.

// A position that has no entry does nothing.
void ut_argv_remove(char*** argv, int* argc, int position);

// Removes the first entry that equals the text. False when there is none.
bool ut_argv_remove_value(char*** argv, int* argc, const char* text);

// Removes the first `name` together with the entry after it, and returns a copy of that entry, which the caller frees.
// Null when there is no such pair.
[[nodiscard]] char* ut_argv_take_option(char*** argv, int* argc, const char* name);

// Replaces a library string by one with '-' in front. A null address or string is ignored.
void ut_dash_prefix(char** text);
