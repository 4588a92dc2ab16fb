#include <gtest/gtest.h>

#ifdef _WIN32
#include "tests/support/process_tree.h"
#else
// Absent from a build without sanitizers.
extern "C" [[gnu::weak]] void __lsan_do_leak_check();
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Under Linux, CTest ends a stopped test's descendants by itself.
  end_descendants_with_this_process();
#endif
  testing::InitGoogleTest(&argc, argv);
  // A child process starts afresh instead of forking, as it must on Windows, so it inherits no process-wide state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int status = RUN_ALL_TESTS();

#ifndef _WIN32
  // Now, in place of at exit: once a file lock has been taken, its exit handler stops all freeing.
  if (__lsan_do_leak_check) __lsan_do_leak_check();
#endif
  return status;
}
