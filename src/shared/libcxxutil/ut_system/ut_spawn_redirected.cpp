#include "shared/libcxxutil/ut_system/ut_spawn_redirected.h"

#include "shared/libcxxutil/ut_system/ut_argv.h"
#include "shared/libcxxutil/ut_system/ut_command_line.h"
#include "shared/owners/stream.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"

bool ut_spawn_redirected_argv(const char* const* argv, int argc, int32_t* process, UTPipeEnd** in, UTPipeEnd** out,
                              UTPipeEnd** err, bool /*ignored*/, bool /*also_ignored*/, bool merge_stderr,
                              const char* directory, bool dash_prefix, const UTStringList* names,
                              const UTStringList* values) {
  return ut_spawn_redirected(argv, argc, directory, process, in, out, err, merge_stderr, dash_prefix, names, values);
}

bool ut_spawn_redirected_line(const char* line, int32_t* process, UTPipeEnd** in, UTPipeEnd** out, UTPipeEnd** err,
                              bool /*ignored*/, bool merge_stderr, const char* directory, bool /*also_ignored*/) {
  int argc = 0;
  const OwnedArgv argv(ut_split_command_line(line, &argc, false, false));
  return ut_spawn_redirected(argv.get(), argc, directory, process, in, out, err, merge_stderr, false, nullptr, nullptr);
}

bool ut_spawn_to_logfile(const char* line, int32_t* process, UTPipeEnd** lifeline, bool stdout_to_file,
                         bool stderr_to_file, const char* file_name, bool ignored, bool unbuffered,
                         const char* directory) {
  const Stream file(file_name ? V_fopen(file_name, "at+") : nullptr);
  std::FILE* log = file_name ? file.get() : stdout;
  if (!log) return false;
  // Append mode governs only the run-time's own writes. The child writes wherever the handle stands.
  std::fflush(log);
  crt_fseek(log, 0, SEEK_END);
  return ut_spawn_to_file(line, process, lifeline, stdout_to_file, stderr_to_file, log, ignored, unbuffered, directory);
}
