// Running a case in a fresh process, for state that is set once per process and for paths that exit.
//
// The child runs the current test again from its start, so whatever the test does before is done in both processes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

// Runs `body` in a child, which must exit with `status` and, unless that is nullopt, have written exactly
// `standard_error` (with LF line ends). A body that returns exits with 0, or with 99 when an expectation in it failed.
void expect_child_exit(const std::function<void()>& body, int status, const std::optional<std::string>& standard_error);

// Runs `body` in a child, where all its expectations must hold.
inline void run_in_child(const std::function<void()>& body) { expect_child_exit(body, 0, std::nullopt); }

// Like TEST, but the whole body runs in a child.
#define TEST_IN_CHILD(suite, name)                              \
  void suite##_##name##_InChild();                              \
  TEST(suite, name) { run_in_child(suite##_##name##_InChild); } \
  void suite##_##name##_InChild()
