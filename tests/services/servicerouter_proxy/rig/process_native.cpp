#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/services/servicerouter_proxy/arguments.h"
#include "tests/services/servicerouter_proxy/rig/process.h"
#include "tests/support/scratch_directory.h"

std::string program_path(const std::string& name) { return beside_test_program(name); }

Process::Process(const std::vector<std::string>& arguments, const std::string& directory, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  const Arguments vector(arguments);
  pid_t child = 0;
  if (posix_spawn(&child, vector.argv[0], &actions, nullptr, vector.argv, environ) != 0) {
    ADD_FAILURE() << "cannot start " << arguments[0];
    status_ = -1;
  }
  handle_ = child;
  posix_spawn_file_actions_destroy(&actions);
}

std::optional<int> Process::exitStatus() {
  int status = 0;
  if (!status_ && waitpid(handle_, &status, WNOHANG) > 0) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return status_;
}

void Process::kill() {
  if (exitStatus()) return;
  ::kill(handle_, SIGKILL);
  waitpid(handle_, nullptr, 0);
  status_ = -1;
}
