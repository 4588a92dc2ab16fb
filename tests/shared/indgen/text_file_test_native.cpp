#include <gtest/gtest.h>

#include "shared/indgen/text_file.h"
#include "shared/owners/stream.h"
#include "tests/support/scratch_directory.h"

namespace {

// Writing to the first of these finds the disk full; reading the start of the second fails.
constexpr const char* kFullDisk = "/dev/full";
constexpr const char* kUnreadable = "/proc/self/mem";

TEST(TextFileFailure, LateWriteErrorsAndReadErrorsAreNoSuccess) {
  const ScratchDirectory scratch;
  EXPECT_EQ(gen_fappendf(kFullDisk, "x"), -1);
  EXPECT_EQ(gen_catfile(scratch.write("f", "x").c_str(), Stream(std::fopen(kFullDisk, "w")).get()), -1);
  EXPECT_EQ(gen_catfile(kUnreadable, Stream(std::fopen(scratch.path("out").c_str(), "w")).get()), -1);
}

}  // namespace
