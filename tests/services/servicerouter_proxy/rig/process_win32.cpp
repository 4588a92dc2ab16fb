#include <windows.h>

#include <gtest/gtest.h>

#include "shared/owners/handle.h"
#include "tests/services/servicerouter_proxy/rig/process.h"
#include "tests/support/scratch_directory.h"

std::string program_path(const std::string& name) { return beside_test_program(name + ".exe"); }

Process::Process(const std::vector<std::string>& arguments, const std::string& directory, const std::string& output) {
  std::string line;
  for (const std::string& argument : arguments) line += '"' + argument + "\" ";

  SECURITY_ATTRIBUTES inherited{.nLength = sizeof inherited, .bInheritHandle = TRUE};
  const Handle file(CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                &inherited, CREATE_ALWAYS, 0, nullptr));
  STARTUPINFOA startup{
      .cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES, .hStdOutput = file.get(), .hStdError = file.get()};
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, directory.c_str(),
                      &startup, &child)) {
    ADD_FAILURE() << "cannot start " << line;
    status_ = -1;
    return;
  }
  CloseHandle(child.hThread);
  handle_ = reinterpret_cast<intptr_t>(child.hProcess);
}

std::optional<int> Process::exitStatus() {
  auto* const process = reinterpret_cast<HANDLE>(handle_);
  if (!status_ && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    status_ = static_cast<int>(code);
  }
  return status_;
}

void Process::kill() {
  if (exitStatus()) return;
  TerminateProcess(reinterpret_cast<HANDLE>(handle_), 1);
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
  exitStatus();
}
