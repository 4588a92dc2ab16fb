// Running another program from a command line.
#pragma once

// Runs a command line, without a shell, and returns its exit status; -1 when it cannot be started or waited for. With a
// 'q' in `mode` the program gets no standard handles.
int gen_system(const char* command_line, const char* mode);
int gen_system_simple(const char* command_line);

// A new string that a program's start-up code reads back from its command line as exactly this one argument.
char* gen_quotearg(const char* argument);

// Replaces this process by a program found along PATH, with a null-terminated argument vector. -1 when that fails.
int gen_execvp(const char* file, const char* const* argv);
