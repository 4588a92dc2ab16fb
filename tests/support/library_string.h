#pragma once

#include <string>

#include "shared/owners/gen_ptr.h"

constexpr const char* kNullText = "<null>";

inline std::string text_or_null(const char* text) { return text ? text : kNullText; }

// The text of a new library string, which is released; "<null>" for null.
//
//   EXPECT_EQ(take_string(gen_strconcat2("a", "b")), "ab");
inline std::string take_string(char* text) { return text_or_null(GenString(text).get()); }
