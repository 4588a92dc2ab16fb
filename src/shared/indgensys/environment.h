// Environment variables, process ids and the clock.
#pragma once

#include <cstdint>

struct ORXLogThreadBuffer;

// The variable's value when it is set and not empty, else `fallback`. The value lasts until the next gen_setenv of any
// variable.
const char* gen_getenv(const char* name, const char* fallback);

// The same with a null fallback.
const char* gen_getenv_nonempty(const char* name);

// Sets a variable; a null or empty value removes it. False for a null or empty name, or when the run-time refuses.
bool gen_setenv(const char* name, const char* value);

int32_t gen_getpid();

// True while the process runs. False for one that this process may not query.
bool gen_pidalive(int32_t pid);

// Seconds since 1970, also stored through `out` unless that is null.
int64_t gen_time(int64_t* out);

// For an embedding program to replace. The library does not call through it.
extern int64_t (*gen_time_hook)(int64_t* out);
int64_t gen_default_time(int64_t* out);

// The calling thread's buffer in the host's log, or null.
ORXLogThreadBuffer* gen_getlogbuffer();
