#include <gtest/gtest.h>

#include "tests/shared/libcxxutil/attributes/database_fixture.h"

namespace {

using ReadFailure = DatabaseTest;

// Here a directory opens as a stream, and fails only when it is read.
TEST_F(ReadFailure, IsNotTakenForTheEndOfTheFile) {
  scratch.makeDirectory("d");
  EXPECT_FALSE(read("%include \"d\"\nafter = 1"));
  EXPECT_EQ(messages.take(), "error: \"d\", line 1: error: could not open \"d\" \n");
}

}  // namespace
