// Loading other service libraries. A failure keeps its error for orx_shared_library_error.
#pragma once

// Loads a library by the platform's search rules and hands it this library's switch settings. Null on failure.
void* orx_open_shared_library(const char* file);

// Unloads a library. False on failure.
bool orx_close_shared_library(void* module);

// The address of an exported symbol, or null. The second form also reports a missing symbol through gen_error.
void* orx_get_shared_library_func_ptr(void* module, const char* symbol);
void* orx_resolve_shared_library_func(void* module, const char* symbol);

// Clears the kept error and returns its text, which lasts until the next call.
const char* orx_shared_library_error();
