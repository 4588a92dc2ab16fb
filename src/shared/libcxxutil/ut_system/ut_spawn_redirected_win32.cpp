#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/ut_string_list.h"
#include "shared/libcxxutil/ut_system/invocation.h"
#include "shared/libcxxutil/ut_system/ut_pipe_end.h"
#include "shared/libcxxutil/ut_system/ut_spawn.h"
#include "shared/libcxxutil/ut_system/ut_spawn_redirected.h"
#include "shared/owners/handle.h"
#include "shared/owners/scope_exit.h"

namespace {

constexpr unsigned kLifelineBufferSize = 8192;

// One standard stream of a child that is about to start. It is not redirected until a `connect` succeeds, and whatever
// was not handed over is closed with it.
class ChildStream {
 public:
  enum class Direction { kToChild, kFromChild };

  bool connectPipe(Direction direction) {
    void* write_end = nullptr;
    void* read_end = nullptr;
    if (!ut_create_pipe_pair(&write_end, &read_end)) return false;
    const bool to_child = direction == Direction::kToChild;
    parent_end_ = std::make_unique<UTPipeEnd>(to_child ? write_end : read_end, false);
    const Handle child_end(to_child ? read_end : write_end);
    return inherit(child_end.get());
  }

  // The child holds the end that writes, so this process's end sees when the last holder is gone.
  bool connectLifeline() {
    std::array<int, 2> ends{};
    if (_pipe(ends.data(), kLifelineBufferSize, _O_BINARY | _O_NOINHERIT) != 0) return false;
    parent_end_ = std::make_unique<UTPipeEnd>(ends[0], false);
    const UTPipeEnd write_end(ends[1], false);
    return inherit(write_end.getHandle());
  }

  bool connectFile(std::FILE* stream) {
    // A stream without a handle gives a negative value, which DuplicateHandle would take for a pseudo handle.
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    return handle > 0 && inherit(reinterpret_cast<void*>(handle));
  }

  int32_t childHandle() const { return inherited_ ? narrow_handle(inherited_.get()) : kNoHandle; }

  void handOver(UTPipeEnd** receiver) {
    if (receiver) *receiver = parent_end_.release();
  }

 private:
  bool inherit(void* handle) {
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &duplicate, 0, TRUE, DUPLICATE_SAME_ACCESS))
      return false;
    inherited_ = Handle(duplicate);
    return true;
  }

  std::unique_ptr<UTPipeEnd> parent_end_;
  Handle inherited_;
};

// Empty without additions.
std::string child_environment(const UTStringList* names, const UTStringList* values) {
  if (!names || names->empty()) return {};
  char* own = GetEnvironmentStrings();
  std::string block = environment_block(*names, values, own);
  if (own) FreeEnvironmentStringsA(own);
  return block;
}

// A directory stays a value of its own: pasted into the line, its characters could change the command.
std::optional<Invocation> invocation_in(const char* directory, const char* line) {
  if (is_null_or_empty(directory)) return invocation_from_shell_line(line);
  std::optional<Invocation> invocation = invocation_from_command(line);
  if (invocation) invocation->directory = directory;
  return invocation;
}

}  // namespace

bool ut_spawn_redirected(const char* const* argv, int argc, const char* directory, int32_t* process, UTPipeEnd** in,
                         UTPipeEnd** out, UTPipeEnd** err, bool merge_stderr, bool dash_prefix,
                         const UTStringList* names, const UTStringList* values) {
  if (!argv || argc < 1 || is_null_or_empty(argv[0])) return false;
  const ScopedValue untranslated(_fmode, _O_BINARY);

  ChildStream input;
  ChildStream output;
  ChildStream errors;
  if (in && !input.connectPipe(ChildStream::Direction::kToChild)) return false;
  if (out && !output.connectPipe(ChildStream::Direction::kFromChild)) return false;
  if (err && !merge_stderr && !errors.connectPipe(ChildStream::Direction::kFromChild)) return false;

  const char* program = dash_prefix ? argv[0] + 1 : argv[0];
  const std::string environment = child_environment(names, values);
  if (!ut_spawn_argv_env(program, argv, directory, process, input.childHandle(), output.childHandle(),
                         (merge_stderr ? output : errors).childHandle(), kDetachedProcess,
                         environment.empty() ? nullptr : environment.data()))
    return false;

  input.handOver(in);
  output.handOver(out);
  errors.handOver(err);
  return true;
}

bool ut_spawn_to_file(const char* line, int32_t* process, UTPipeEnd** lifeline, bool stdout_to_file,
                      bool stderr_to_file, std::FILE* stream, bool /*ignored*/, bool unbuffered,
                      const char* directory) {
  if (!stream || is_null_or_empty(line)) return false;
  if (unbuffered) std::setvbuf(stream, nullptr, _IONBF, 0);

  ChildStream input;
  ChildStream output;
  ChildStream errors;
  if (lifeline && !input.connectLifeline()) return false;
  if (stdout_to_file && !output.connectFile(stream)) return false;
  if (stderr_to_file && !errors.connectFile(stream)) return false;

  const ScopedValue hidden_console(ut_hide_console, 1);
  if (!spawn_invocation(invocation_in(directory, line), process, input.childHandle(), output.childHandle(),
                        errors.childHandle(), kDetachedProcess, nullptr))
    return false;
  input.handOver(lifeline);
  return true;
}
