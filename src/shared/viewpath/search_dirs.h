// Ordered lists of directories, written as "dir1;dir2,dir3", that answer one question: in which of them does a path
// lie, and what is it called there?
//
// A list is two parallel null-terminated arrays: the directories, and for each the absolute form in which it was
// written where that differs, else null. At most 128 directories are read from one text. A `char*` result is a new
// string, which the caller frees. Out-parameters may be null.
#pragma once

#include <cstdint>

// An index map has one entry for each of a text's first 128 items: the index of the directory that the item repeats, or
// one of these. The caller frees it.
enum SearchDirItem : int32_t { kSearchDirNew = -1, kSearchDirEmpty = -2 };

// Replaces the process-wide list by the full paths of the items. Returns their number.
int gen_searchdirs_set(const char* text, bool normalise);

// Appends the items as written, to an emptied list unless `keep`. With an index map, repeats are not added again.
// Returns the number added.
int gen_searchdirs_add(const char* text, bool normalise, bool keep, int32_t** index_map, int* index_count);

// gen_dirlist_lookup in the process-wide list.
char* gen_searchdirs_lookup(const char* path, int* index);

// Lends the process-wide arrays and returns their count.
int gen_searchdirs_get(char*** directories, char*** alternates);

void gen_searchdirs_clear();

// From now on look-ups use the viewpath's first node, while there is one, in place of any list. Returns the address of
// the flag that says so.
int32_t* gen_searchdirs_viewpath();

// Reads `text` into a caller's list from index `start` on, and returns the new count. With `capacity` the arrays are
// grown as needed; without, they are allocated. `resolve` stores full paths; *unresolved tells whether any item was
// stored as written. A null or empty text sets both arrays to null and gives 0.
int gen_dirlist_parse(const char* text, bool normalise, char*** directories, char*** alternates, bool* unresolved,
                      bool resolve, int start, int* capacity, int32_t** index_map, int* index_count);

// The path relative to the first directory that holds it, whose index goes to *index; else null and -1. A relative path
// is first made absolute, unless an item of the process-wide list was ever stored as written.
char* gen_dirlist_find(char* const* directories, char* const* alternates, int count, const char* path, int* index);

// gen_dirlist_find, or the viewpath's answer after gen_searchdirs_viewpath. An `unresolved` of 1 leaves a relative path
// as it is, 0 makes it absolute, and -1 does not interfere.
char* gen_dirlist_lookup(const char* path, int* index, char* const* directories, char* const* alternates, int count,
                         int unresolved);

// The path relative to `directory`, "." for the directory itself, null when it lies elsewhere. Case is ignored only
// under a drive path.
char* gen_dirstrip(const char* directory, const char* path);

// True for "C:", and for a text that begins with a letter and has ':' before its first backslash.
bool gen_isdrivepath(const char* text);
