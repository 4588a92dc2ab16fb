#pragma once

#include <cerrno>

// Fails in the manner of the run-time's file calls: sets errno and returns -1.
inline int fail_with_errno(int error) {
  errno = error;
  return -1;
}
