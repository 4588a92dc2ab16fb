// Small helpers for programs that embed the library.
#pragma once

#include <cstdint>
#include <utility>

#include "shared/libcxxutil/strings/ut_string.h"

struct UTNamedValue {
  UTNamedValue() = default;
  UTNamedValue(UTString initial_name, int32_t initial_value) : value(initial_value), name(std::move(initial_name)) {}
  UTNamedValue(const char* initial_name, int32_t initial_value) : value(initial_value) { name = initial_name; }

  int32_t value = 0;
  UTString name;
  int32_t reserved[2] = {};
};

constexpr bool ut_system_supported() { return true; }
constexpr char ut_int_to_char(int value) { return static_cast<char>(value); }
