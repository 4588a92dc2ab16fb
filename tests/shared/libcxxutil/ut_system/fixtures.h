#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "shared/indgensys/environment.h"
#include "shared/libcxxutil/ut_system/ut_command.h"
#include "tests/support/scratch_directory.h"

using Words = std::vector<std::string>;

// For waits that are expected to end long before.
inline constexpr int32_t kPatienceMs = 40'000;

inline Words words_of(const char* const* argv) { return {argv, argv + count_arguments(argv)}; }

// Gives an environment variable a value, or none, for as long as it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name), previous_(gen_getenv(name, "")) {
    gen_setenv(name, value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { gen_setenv(name_, previous_.c_str()); }

 private:
  const char* name_ = nullptr;
  std::string previous_;
};

inline std::string child_path() { return beside_test_program("scripted_child.exe"); }

inline std::string child_line(const std::string& arguments) { return '"' + child_path() + "\" " + arguments; }

// A command, not yet started, that runs the scripted child and collects its standard output.
inline std::unique_ptr<UTCommand> child_command(std::initializer_list<const char*> arguments) {
  auto command = std::make_unique<UTCommand>();
  command->appendArg(child_path().c_str());
  for (const char* argument : arguments) command->appendArg(argument);
  command->setCollectStdout(true);
  return command;
}
