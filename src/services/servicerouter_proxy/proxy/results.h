// Small ways in which the proxy's operations hand back their results.
#pragma once

#include <type_traits>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"

// Fill an out-parameter, unless it is null. The caller of the operation frees the text.
template <typename T>
void store(T* out, std::type_identity_t<T> value) {
  if (out) *out = value;
}
inline void store_copy(char** out, const char* text) {
  if (out) *out = gen_strdup(text);
}

// Report and give false.
template <typename... Arguments>
bool fail_with_warning(const char* format, Arguments... arguments) {
  gen_warning(format, arguments...);
  return false;
}
inline bool fail_with_error(const char* format) {
  gen_error(format);
  return false;
}
