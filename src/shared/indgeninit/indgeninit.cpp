#include "shared/indgeninit/indgeninit.h"

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "shared/gen_switch/gen_switch.h"
#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/orxlog/orxlog.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/search_dirs.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/process_setup.h"

GSWITCH_DEFINE(OspraLogArgsOnStartup, true);

constinit bool gen_init_done = false;

namespace {

constinit bool socket_layer_started = false;
constinit bool shut_down = false;

void set_program(const char* path) {
  const char* name = gen_basename(path);
  gen_setprogname(gen_hasext(name, ".exe") ? GenString(gen_replaceext(name, nullptr)).get() : name);
  gen_setprogpath(path);
}

void log_arguments(std::span<char* const> arguments) {
  std::string line;
  for (const char* argument : arguments) {
    const char* quote = std::strchr(or_empty(argument), ' ') ? "\"" : "";
    line.append(quote).append(or_empty(argument)).append(quote).append(" ");
  }
  line.pop_back();
  ORXLog_String("PROGRAM_ARGS", line.c_str());
}

void trace(const char* text) { ORXLog_String("indgeninit", text); }

}  // namespace

void gen_init_common(int* argc, char** argv, int hook_flag, int viewpath_mode) {
  gen_fixpriority();
  socket_layer_started = start_socket_layer();

  const char* first = *argc > 0 ? argv[0] : nullptr;
  const std::string path = first && gen_isabspath(first) ? first : executable_file_name();
  make_binary_the_default_file_mode();
  set_program(path.c_str());

  GSwitch_Init(argc, argv);
  if (!std::exchange(gen_init_done, true)) gen_getlogbuffer();
  gen_viewpathing(viewpath_mode);
  gen_init_orx(path.c_str(), hook_flag);
}

void gen_init(int* argc, char** argv, int hook_flag, int viewpath_mode) {
  gen_init_common(argc, argv, hook_flag, viewpath_mode);
  if (GSwitch_IsOn(&OspraLogArgsOnStartup) && *argc > 0 && !is_null_or_empty(argv[0])) {
    log_arguments({argv, argv + *argc});
  }
}

void gen_init_progpath(const char* program_path, int hook_flag, int viewpath_mode) {
  const GenString path(gen_strdup(program_path));
  std::array<char*, 2> argv = {path.get(), nullptr};
  int argc = 1;
  gen_init_common(&argc, argv.data(), hook_flag, viewpath_mode);
}

void gen_destruct() {
  trace("gen_destruct: entered");
  if (std::exchange(shut_down, true)) return trace("gen_destruct: returning early");

  trace("gen_destruct: calling gen_destruct_orx");
  gen_destruct_orx();
  trace("gen_destruct: returned from gen_destruct_orx");
  if (socket_layer_started) {
    trace("gen_destruct: calling WSACleanup");
    end_socket_layer();
    trace("gen_destruct: returned from WSACleanup");
  }
  gen_searchdirs_clear();
  V_freevpath();
  trace("gen_destruct: returning");
}

void gen_init_orx(const char* /*program_path*/, int /*hook_flag*/) {}

void gen_destruct_orx() {}
