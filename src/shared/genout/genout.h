// Diagnostics, assertions and fatal exits.
//
// A message goes to standard error and, as a text record, into the host's log. Formats are in the language of
// shared/format/format.h; pass text from outside through "%s". The fatal functions end the process through
// gen_exit_hook, and return only when an embedding program has replaced that by a hook that returns.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

enum gen_message_code : uint32_t {
  kMessagePlain = 0,  // The program name, but no severity.
  kMessageDisaster = 1,
  kMessageFatal = 2,
  kMessageError = 3,
  kMessageWarning = 4,
  kMessageInfo = 5,
  kMessageRaw = 6,  // No prefix at all.

  // Added to a code: appends the text of errno, unless that is 0, and clears errno.
  kMessageWithErrno = 100,
};

// Process-wide hooks. The library never replaces them; an embedding program may.
extern void (*gen_message_hook)(gen_message_code code, const char* format, va_list arguments);
extern void (*gen_assert_message_hook)(gen_message_code code, const char* format, va_list arguments);
extern int (*gen_vprintf_hook)(const char* format, va_list arguments);
extern void (*gen_exit_hook)(int status);

// The default of both message hooks. Ends the line unless the format itself ends in a newline.
void DOMESSAGE(gen_message_code code, const char* format, va_list arguments);

void gen_error(const char* format, ...);
void gen_warning(const char* format, ...);
void gen_info(const char* format, ...);
void gen_message(const char* format, ...);
void gen_assert_message(const char* format, ...);

// Reports with the "fatal" prefix and the text of errno, but returns.
void gen_perror(const char* format, ...);

// Hands a message with any code to gen_message_hook.
void gen_report(gen_message_code code, const char* format, ...);

// Report and exit with `status`. gen_fatal leaves the "fatal" prefix out for status 0; PERROR_EXIT adds errno's text.
void gen_fatal(int status, const char* format, ...);
void PERROR_EXIT(int status, const char* format, ...);

void gen_exit_success();

// The default exit hook. Nothing is freed while the exit handlers run, and a call from one of them ends the process at
// once with its own status.
void gen_exit(int status);
bool gen_exit_in_progress();
void gen_nofree(void* block);

// The failing half of ASSERT.
#ifdef __clang_analyzer__
__attribute__((analyzer_noreturn))
#endif
void gen_assertion_failed(const char* expression, const char* file, int line, int number);

// Unless `condition` holds, reports it with the caller's file and line and exits with status 1. A `number` other than
// 0 appears in the report.
//
//   ASSERT(length > 0, "len > 0");
inline void ASSERT(bool condition, const char* expression, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE(), int number = 0) {
  if (!condition) gen_assertion_failed(expression, file, line, number);
}

// Unless `condition` holds, reports "assertion: " and the formatted text and exits with status 1.
void GEN_ASSERT(bool condition, const char* format, ...);

// The name that prefixes messages and the absolute path that start-up settled on; null before start-up. The setters
// store a copy, which they return, and accept the present value as their argument.
const char* gen_getprogname();
const char* gen_setprogname(const char* name);
const char* gen_getprogpath();
const char* gen_setprogpath(const char* path);

// Formats onto a stream. Returns the number of characters that it accepted, or -1 for a null stream or format.
int gen_vfprintf(std::FILE* stream, const char* format, va_list arguments);
int gen_fprintf(std::FILE* stream, const char* format, ...);

// Formats through gen_vprintf_hook, whose default writes to standard error and returns the result of flushing it.
int gen_printf(const char* format, ...);
int gen_default_vprintf(const char* format, va_list arguments);

// Returns the formatted text, empty when formatting fails, in a block that the caller releases with std::free.
char* gen_vstrprintf(const char* format, va_list arguments);
char* gen_strprintf(const char* format, ...);

// Writes `value` as hexadecimal ('x') or signed decimal ('d') into `buffer`, which needs up to 21 bytes, and returns
// the buffer. A null buffer or another letter is fatal.
char* gen_str64(char* buffer, uint64_t value, char letter);
