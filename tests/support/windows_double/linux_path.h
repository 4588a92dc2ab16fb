#pragma once

#include <algorithm>
#include <string>

// The library joins paths with backslashes, which Linux takes for ordinary characters.
inline std::string linux_path(std::string path) {
  std::ranges::replace(path, '\\', '/');
  return path;
}
