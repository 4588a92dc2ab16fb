// Names for temporary files and directories.
//
// A name is only tested, not created: it was free a moment ago. An extension may be null or begin with '.'.
#pragma once

#include <cstdint>
#include <cstdio>

// The directory for temporary files. The library owns the text, which a later call with a preferred directory may
// release. `preferred` may be null.
extern const char* (*gen_tempdir_hook)(const char* preferred);

// The hook's default: the first usable one of TMP, TEMP, `preferred`, "\" and ".". Without `preferred`, the last answer
// is repeated.
const char* gen_default_tempdir(const char* preferred);

// Finds a free name dir\vk_<process><counter>.<extension>; BUILDER_TEMPORARY_NAME, when set, is the first base name
// tried. Returns `buffer`, or when that is null a block that the caller releases with std::free; null when no name is
// free. The second and third buffers, unless null, receive free names with their own extensions, whose counters may be
// later ones. Each buffer needs room for the directory, the base name (15 characters with its '.') and the extension.
char* gen_mktempname(const char* dir, char* buffer, const char* extension, char* buffer2, const char* extension2,
                     char* buffer3, const char* extension3);

// The same in the directory that gen_tempdir_hook gives for `preferred`.
char* gen_tmpname(const char* preferred, char* buffer, const char* extension, char* buffer2, const char* extension2,
                  char* buffer3, const char* extension3);
char* gen_tmpname_simple(const char* preferred, char* buffer, const char* extension);

// Like gen_tmpname_simple, for a base name that is also free in `dir2` with `extension2`.
char* gen_tmpname_pair(const char* preferred, char* buffer, const char* extension, const char* dir2,
                       const char* extension2);

// A free name beside `file`, or in the temporary directory when that is null. The caller releases it with std::free.
char* gen_tmpname_near(const char* file, const char* extension);

// A free name for a directory in the temporary one; gen_mktempdir also creates it. The caller frees the name. Null on
// failure.
char* gen_tempdirname(const char* preferred);
char* gen_mktempdir(const char* preferred, uint32_t mode);

// Replaces the "XXXXXX" at the end of `name_template` and creates that file, which did not exist, for reading and
// writing. Returns its descriptor or -1; its stream or null.
int gen_mkstemp(char* name_template);
std::FILE* gen_fmkstemp(char* name_template, const char* mode);
