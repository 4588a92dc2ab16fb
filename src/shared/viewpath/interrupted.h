#pragma once

#include <cerrno>

// Repeats a call for as long as it gives `failure` with EINTR, up to eleven times in all. Clears errno before each try.
template <typename Result, typename Call>
Result repeat_while_interrupted(Result failure, Call call) {
  constexpr int kMostTries = 11;
  for (int tries = 1;; ++tries) {
    errno = 0;
    const Result result = call();
    if (result != failure || errno != EINTR || tries == kMostTries) return result;
  }
}
