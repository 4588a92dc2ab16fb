// Reading lines, words and whole files. Files are opened through the viewpath.
#pragma once

#include <cstdint>
#include <cstdio>

// The stream readers fill a buffer that the caller owns and they grow. Start with null and 0, and free the buffer after
// the last read, whatever that returned; LineBuffer does both.
//
//   LineBuffer buffer;
//   while (const char* line = gen_readline(stream, &buffer.text, &buffer.capacity)) ...
struct LineBuffer {
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer();

  char* text = nullptr;
  int capacity = 0;
};

// The next line without its LF, CR LF or CR; null at the end of the file.
char* gen_readline(std::FILE* stream, char** buffer, int* capacity);

// The same without blanks and tabs at either end. A comment runs from the first '#'. The result points into the buffer.
char* gen_readline_trim(std::FILE* stream, char** buffer, int* capacity, bool skip_empty, bool strip_comments);

// The next run of bytes that are not white space; null when the file ends first.
char* gen_readtoken(std::FILE* stream, char** buffer, int* capacity);

// From here on a returned text is new, and the caller frees it.

// The next line with its newline; empty at the end of the file, null for a null stream.
char* gen_fgetline(std::FILE* stream);

// The first line without its end; null when the file is empty or cannot be opened.
char* gen_readfirstline(const char* path);

// The first line of dir\name1\name2, where either name may be null, or else a copy of `fallback`.
char* gen_readfirstline_in(const char* dir, const char* name1, const char* name2, const char* fallback);

// The number of lines, an unfinished last one included; 0 when the file cannot be opened.
int gen_countlines(const char* path);

// Reads up to `count` bytes from the start of a file. Returns how many, or -1.
int gen_readfilen(const char* path, void* buffer, uint64_t count);

// The whole file and a NUL. A file that is empty or cannot be read is fatal.
char* gen_readfile(const char* path);
char* gen_readfile_text(const char* path);

// Stores the whole file and a NUL in a new *buffer, and its length in *size unless that is null. Returns 0, or -1 with
// null and 0 stored.
int gen_loadfile(const char* path, char** buffer, int* size);

// The words of a text or a file, as a null-terminated vector with room for one more. `count` may be null. The result is
// null, and the count 0, when the text is null or empty or the file cannot be read.
char** gen_splitwords(const char* text, int* count);
char** gen_readwords(const char* path, int* count);

// Frees the first `count` strings and the vector.
void gen_freestrvec_n(char** vector, int count);

// Appends to a file in text mode. The format is the standard library's. Returns 0, or -1 unless all was written.
int gen_fappendf(const char* path, const char* format, ...);

// Copies a file to a stream and flushes that. Returns 0 or -1.
int gen_catfile(const char* path, std::FILE* stream);
int gen_catfile_text(const char* path, std::FILE* stream);

// Copies `count` bytes, or all that is left when it is negative. After an odd count one more byte is dropped from the
// input, because archive members are padded. Returns 0, -1 for failed or short input, or -2 for failed output.
int gen_copystream(std::FILE* input, std::FILE* output, int64_t count);
