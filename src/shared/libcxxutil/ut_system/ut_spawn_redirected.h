// Starting a child without a visible console, with its standard streams on pipes or in a file.
//
// The functions print nothing and return whether the child started. *process receives its handle, or 0 when the
// creation itself failed. A pipe is made for each UTPipeEnd address that is not null; the caller deletes the end that
// it receives. After a failure nothing stays open and no end is stored. A null directory is this process's.
#pragma once

#include <cstdint>
#include <cstdio>

class UTPipeEnd;
class UTStringList;

// With `merge_stderr` the child's standard error is its standard output, and *err becomes null. With `dash_prefix` the
// program is argv[0] without its first character. The variables in `names` and `values`, which may be null, stand in
// front of this process's environment.
bool ut_spawn_redirected(const char* const* argv, int argc, const char* directory, int32_t* process, UTPipeEnd** in,
                         UTPipeEnd** out, UTPipeEnd** err, bool merge_stderr, bool dash_prefix,
                         const UTStringList* names, const UTStringList* values);
bool ut_spawn_redirected_argv(const char* const* argv, int argc, int32_t* process, UTPipeEnd** in, UTPipeEnd** out,
                              UTPipeEnd** err, bool ignored, bool also_ignored, bool merge_stderr,
                              const char* directory, bool dash_prefix, const UTStringList* names,
                              const UTStringList* values);

// The same for a line that is split without decoding escapes.
bool ut_spawn_redirected_line(const char* line, int32_t* process, UTPipeEnd** in, UTPipeEnd** out, UTPipeEnd** err,
                              bool ignored, bool merge_stderr, const char* directory, bool also_ignored);

// Starts a line as ut_spawn_command_line does, but with a directory the line's single quotes stay as they are. The
// child writes at the stream's position. *lifeline reaches end of file once the child, and every process that inherited
// its standard input, has ended. `unbuffered` switches the stream's buffering off.
bool ut_spawn_to_file(const char* line, int32_t* process, UTPipeEnd** lifeline, bool stdout_to_file,
                      bool stderr_to_file, std::FILE* stream, bool ignored, bool unbuffered, const char* directory);

// The same, appending to a file, or to this process's standard output for null.
bool ut_spawn_to_logfile(const char* line, int32_t* process, UTPipeEnd** lifeline, bool stdout_to_file,
                         bool stderr_to_file, const char* file_name, bool ignored, bool unbuffered,
                         const char* directory);
