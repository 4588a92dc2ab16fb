// Argument lists that end themselves.
#pragma once

#include <cstdarg>

// Owns an argument list and converts to va_list.
class VaList {
 public:
  VaList() = default;
  VaList(const VaList&) = delete;
  VaList& operator=(const VaList&) = delete;
  ~VaList() { va_end(list); }

  operator va_list&() { return list; }

  va_list list{};
};

// A copy for an extra pass over a list, which stays usable.
//
//   const int length = gen_vformat(nullptr, nullptr, format, VaCopy(arguments));
class VaCopy : public VaList {
 public:
  explicit VaCopy(va_list source) { va_copy(list, source); }
};

// Declares `name` as the arguments that follow the parameter `last` of the enclosing variadic function.
#define VA_ARGUMENTS(name, last) \
  VaList name;                   \
  va_start((name).list, last)
