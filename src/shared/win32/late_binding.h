// System functions that not every Windows has, or whose library is too heavy to load with this one.
#pragma once

// The address of an export, or null. The library is loaded if need be, and stays loaded.
void* find_system_function(const char* library, const char* name);

// The same, with the type of the function.
template <typename Function>
Function* system_function(const char* library, const char* name) {
  return reinterpret_cast<Function*>(find_system_function(library, name));
}
