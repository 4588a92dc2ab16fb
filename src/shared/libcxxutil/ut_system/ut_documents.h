// Showing web addresses and documents to the user.
//
// When no browser is registered, *error receives a constant text, unless `error` is null. A `char*` result is a new
// library string, which the caller frees, or null for that failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command that is registered for opening HTML documents.
[[nodiscard]] char* ut_default_browser_command(int ignored, const char** error);

// That command with the address in place of its first "%1", or else after it. The address is not quoted.
[[nodiscard]] char* ut_browser_command_line(const char* address, const char** error, int ignored);

// Starts the browser and leaves it running. The address takes the place of the first "%1" among the arguments, or else,
// unless it is empty, comes last as one of its own; whatever it holds, it stays within that argument and never reaches
// the program's name.
bool ut_open_url(const char* address, const char** error, int ignored);

// The words of a registered command, read as the system reads one: blanks and tabs outside double quotes part them and
// the quotes are dropped; a backslash and a single quote are plain characters.
std::vector<std::string> split_registered_command(std::string_view command);

// Has the shell open a file or address with its application. Returns whether the shell accepted it.
bool ut_open_document(const char* document);
