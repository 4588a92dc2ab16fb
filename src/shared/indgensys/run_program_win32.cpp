#include <windows.h>
#include <process.h>

#include <cstdio>
#include <vector>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/run_program.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/handle.h"
#include "shared/win32/system.h"

namespace {

STARTUPINFOA with_standard_handles(bool quiet) {
  const auto handle = [quiet](DWORD which) { return quiet ? INVALID_HANDLE_VALUE : GetStdHandle(which); };
  return {.cb = sizeof(STARTUPINFOA),
          .dwFlags = STARTF_USESTDHANDLES,
          .hStdInput = handle(STD_INPUT_HANDLE),
          .hStdOutput = handle(STD_OUTPUT_HANDLE),
          .hStdError = handle(STD_ERROR_HANDLE)};
}

}  // namespace

int gen_system(const char* command_line, const char* mode) {
  if (!command_line) return -1;
  const GenString writable_line(gen_strdup(command_line));
  STARTUPINFOA startup = with_standard_handles(gen_strstr(mode, "q") != nullptr);
  // Otherwise the child of a windowed program would open a console of its own.
  const DWORD flags = has_console() ? 0 : DETACHED_PROCESS;
  std::fflush(stdout);
  std::fflush(stderr);

  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, writable_line.get(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &child))
    return -1;
  const Handle process(child.hProcess);
  const Handle thread(child.hThread);

  DWORD status = 0;
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return -1;
  return GetExitCodeProcess(process.get(), &status) ? static_cast<int>(status) : -1;
}

// The run-time joins the arguments with blanks and no quotes.
int gen_execvp(const char* file, const char* const* argv) {
  std::vector<GenString> owners;
  std::vector<char*> quoted;
  for (; *argv; ++argv) quoted.push_back(owners.emplace_back(gen_quotearg(*argv)).get());
  quoted.push_back(nullptr);
  _execvp(file, quoted.data());
  return -1;
}
