#include <windows.h>
#include <process.h>

#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgensys/file_info.h"
#include "shared/libcxxutil/ut_system/ut_spawn.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/handle.h"
#include "shared/win32/system.h"

static_assert(kDetachedProcess == DETACHED_PROCESS);

namespace {

GenString search_system_path(const char* program) {
  const DWORD size = SearchPathA(nullptr, program, ".exe", 0, nullptr, nullptr);
  if (size == 0) return nullptr;
  GenString path = make_gen_block<char>(size);
  const DWORD length = SearchPathA(nullptr, program, ".exe", size, path.get(), nullptr);
  return length != 0 && length < size ? std::move(path) : nullptr;
}

GenString application_name(const char* program) {
  if (program && gen_exeexists(program) != 1 && !GenString(gen_dirname(program))) {
    if (GenString found = search_system_path(program)) return found;
  }
  return GenString(gen_strdup(program));
}

Handle open_for_child_output(const char* file_name) {
  SECURITY_ATTRIBUTES inheritable{.nLength = sizeof inheritable, .bInheritHandle = TRUE};
  return Handle(CreateFileA(file_name, GENERIC_WRITE, 0, &inheritable, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool ut_create_process(const char* program, const char* command_line, const char* directory, int32_t* process,
                       int32_t in, int32_t out, int32_t err, uint32_t flags, const char* environment) {
  STARTUPINFOA startup{.cb = sizeof startup, .dwFlags = STARTF_FORCEOFFFEEDBACK};
  if (ut_hide_console != 0 && (flags & DETACHED_PROCESS) != 0) {
    flags = (flags & ~DETACHED_PROCESS) | CREATE_NEW_CONSOLE;
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  if (in != kNoHandle || out != kNoHandle || err != kNoHandle) {
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = widen_handle(in);
    startup.hStdOutput = widen_handle(out);
    startup.hStdError = widen_handle(err);
  }

  const GenString writable_line(gen_strdup(command_line));
  PROCESS_INFORMATION child{};
  *process = 0;
  if (!CreateProcessA(application_name(program).get(), writable_line.get(), nullptr, nullptr, TRUE, flags,
                      const_cast<char*>(environment), directory, &startup, &child))
    return false;
  close_system_handle(child.hThread);
  *process = narrow_handle(child.hProcess);
  return true;
}

int32_t ut_run_to_file(const char* line, const char* file_name) {
  const Handle file = file_name ? open_for_child_output(file_name) : Handle();
  if (file_name && !file) return -1;

  const int32_t out = narrow_handle(file ? file.get() : GetStdHandle(STD_OUTPUT_HANDLE));
  const int32_t err = narrow_handle(GetStdHandle(STD_ERROR_HANDLE));
  int32_t process = 0;
  if (!ut_spawn_command_line(line, &process, kNoHandle, out, err, has_console() ? 0 : kDetachedProcess)) return -1;

  int status = -1;
  if (_cwait(&status, process, _WAIT_CHILD) == -1) status = -1;
  // The child shares the file position, so whatever lies beyond it is left from the old contents.
  if (file) SetEndOfFile(file.get());
  return status;
}
