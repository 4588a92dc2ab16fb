// For a few parts the driver cannot tell the layout, and their user names it in the user directory's chip file.
#pragma once

#include <string>
#include <string_view>

#include "sim/board/devices.h"

namespace sim {

// The entry of the shipped database that this device's user has to name; empty when the driver finds it alone.
std::string_view entry_to_name(const Device& device);

// A temporary user directory whose chip file names one entry. The library reads it at the first look-up of its process.
class UserDirectory {
 public:
  explicit UserDirectory(std::string_view entry);
  UserDirectory(const UserDirectory&) = delete;
  UserDirectory& operator=(const UserDirectory&) = delete;
  ~UserDirectory();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace sim
