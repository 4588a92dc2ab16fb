#include <cstdio>

#include <gtest/gtest.h>

#include "tests/shared/libcxxutil/attributes/database_fixture.h"

namespace {

using ReadFailure = DatabaseTest;

// This platform's own fopen opens a directory, which fails only when it is read.
TEST_F(ReadFailure, IsNotTakenForTheEndOfTheFile) {
  scratch.makeDirectory("d");
  hooks.open = [](void*, const char* path, const char* mode) { return std::fopen(path, mode); };
  EXPECT_FALSE(read("%include \"d\"\nafter = 1"));
  EXPECT_EQ(messages.take(), "error: \"d\", line 1: error: could not open \"d\" \n");
}

}  // namespace
