#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The path of a program that was built next to this one.
std::string program_path(const std::string& name);

// A program that a test starts, without the help of the code under test. It is ended with this object at the latest.
class Process {
 public:
  // Its standard output and error go to the file `output`. No argument may hold a double quote.
  Process(const std::vector<std::string>& arguments, const std::string& directory, const std::string& output);
  Process(const Process&) = delete;
  ~Process() { kill(); }

  // Nothing while it runs.
  std::optional<int> exitStatus();

  void kill();

  // Its handle on Windows, else its id.
  intptr_t handle() const { return handle_; }

 private:
  intptr_t handle_ = 0;
  std::optional<int> status_;
};
