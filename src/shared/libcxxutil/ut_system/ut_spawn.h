// Starting processes.
//
// The functions print nothing and return whether the child started. *process receives its handle, which the caller
// closes, or 0. `in`, `out` and `err` are inheritable handles or kNoHandle; as soon as one is given, the child has no
// stream for the others. `flags` are the system's creation flags. A null directory or environment is this process's.
#pragma once

#include <cstdint>

#include "shared/libcxxutil/ut_system/ut_process.h"

// The creation flag for a child without a console.
inline constexpr uint32_t kDetachedProcess = 8;

// Unless 0, arguments that hold '&' are quoted. Initially 1.
extern int ut_quote_ampersand;

// Unless 0, a child that would have no console gets a hidden one. The setter returns the old value.
extern int ut_hide_console;
int ut_set_hide_console(int value);
int ut_get_hide_console();

// Passes the command line on as it is. A bare program name that is no file here is sought on the system's search path;
// with a null program the line names it.
bool ut_create_process(const char* program, const char* command_line, const char* directory, int32_t* process,
                       int32_t in, int32_t out, int32_t err, uint32_t flags, const char* environment);

// The child receives exactly these arguments; ".exe" is added to a program and an argv[0] that have no extension. A
// batch file is not started when an argument holds '"', '%', CR or LF, which its interpreter would act on.
bool ut_spawn_argv_env(const char* program, const char* const* argv, const char* directory, int32_t* process,
                       int32_t in, int32_t out, int32_t err, uint32_t flags, const char* environment);
bool ut_spawn_argv_in_dir(const char* program, const char* const* argv, const char* directory, int32_t* process,
                          int32_t in, int32_t out, int32_t err, uint32_t flags);
bool ut_spawn_argv(const char* program, const char* const* argv, int32_t* process, int32_t in, int32_t out, int32_t err,
                   uint32_t flags);
bool ut_spawn_program(const char* program, int32_t* process, int32_t in, int32_t out, int32_t err, uint32_t flags);

// Starts "program arguments", where single quotes stand for double ones, or "cd directory ; program arguments", where
// they do so only round the directory.
bool ut_spawn_command_line(const char* line, int32_t* process, int32_t in, int32_t out, int32_t err, uint32_t flags);

// Runs such a line to its end and returns its exit status, or -1. Its standard output replaces the contents of the
// file, or goes to this process's for null.
int32_t ut_run_to_file(const char* line, const char* file_name);
