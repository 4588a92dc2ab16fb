// Running a command line to its end for what it prints. Line ends arrive as LF.
#pragma once

#include <cstdint>

class UTString;

// Any address may be null; a stream is captured when its text is asked for. The caller frees the texts, which are null
// when the child wrote nothing. False, with nothing stored, when the command cannot be started.
bool ut_run_capture(const char* line, char** out, char** err, int* out_length, int* err_length, int32_t* status);

// Stores the wanted streams as one text, standard error first; the null string when there is none. `got_err` and
// `status` may be null.
bool ut_run_capture_string(UTString* result, const char* line, bool want_out, bool want_err, bool* got_err,
                           int32_t* status);
