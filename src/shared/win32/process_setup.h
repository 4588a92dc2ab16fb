// What start-up asks of Windows, behind portable declarations.
#pragma once

#include <string>

// Windows Sockets 1.1. The system counts successful starts, and each needs an end of its own.
bool start_socket_layer();
void end_socket_layer();

// Affects every module that shares the C run-time with this one.
void make_binary_the_default_file_mode();

// The file of the process's executable, cut to MAX_PATH.
std::string executable_file_name();

// Null, with the last error set, when the module does not export the symbol.
void* find_exported_symbol(void* module, const char* symbol);
