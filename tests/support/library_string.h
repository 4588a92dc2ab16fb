#pragma once

#include <string>

#include "shared/owners/gen_ptr.h"

// The text of a new library string, which is released; "<null>" for null.
//
//   EXPECT_EQ(take_string(gen_strconcat2("a", "b")), "ab");
inline std::string take_string(char* text) {
  const GenString owner(text);
  return text ? text : "<null>";
}
