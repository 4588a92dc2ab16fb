// Showing web addresses and documents to the user.
//
// When no browser is registered, *error receives a constant text, unless `error` is null. A `char*` result is a new
// library string, which the caller frees, or null for that failure.
#pragma once

// The command that is registered for opening HTML documents.
[[nodiscard]] char* ut_default_browser_command(int ignored, const char** error);

// That command with the address in place of its first "%1", or else after it. The address is not quoted.
[[nodiscard]] char* ut_browser_command_line(const char* address, const char** error, int ignored);

// Starts the browser and leaves it running. Whatever the address holds, it stays within one argument.
bool ut_open_url(const char* address, const char** error, int ignored);

// Has the shell open a file or address with its application. Returns whether the shell accepted it.
bool ut_open_document(const char* document);
